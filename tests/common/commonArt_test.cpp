/*
 * Writes small bank files into the test's data folder, hands their paths to the common loaders and
 * reads the results back through the common getters. The chosen bank, the native bank, the line
 * brush and the vector graphics are reached through free functions, so they outlive a single call
 * and the fixture frees what it loaded after each test. The vector graphics take their brush from
 * the native bank and their scale from the native sheet, so both are made ready before they are
 * initialised.
 */
#include "CommonFixture.h"

#include "BankWriter.h"
#include "common/art/commonBanks.h"
#include "common/art/commonSheets.h"
#include "common/art/commonVector.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"

namespace {

class CommonArt : public CommonFixture {
protected:
    void TearDown() override
    {
        freeCommonBankfiles();
        freeCommonVectorGraphics();
        CommonFixture::TearDown();
    }

    // A bank of one 4 x 4 image of the name.
    std::string writeBank(const std::string& file, const char* name)
    {
        const PixelFormat rgba = PixelFormat::Make(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
        Image image;
        image.Create(4, 4, &rgba);
        BankWriter writer;
        writer.AddImage(name, image, nullptr);
        writer.Write(folders.Data(file), false);
        return folders.Data(file);
    }
};

} // namespace

TEST_F(CommonArt, TheMultiresolutionBankIsChosenOnceAndTheNativeBankLoadsAsStored)
{
    const std::string native = writeBank("native.bbk", "circle_soft");
    const std::string multires = writeBank("multires.bbk", "pointer");
    const char* banks[] = {multires.c_str()};
    const double scales[] = {2.56};
    setCommonMultiresBankfile(native.c_str(), banks, scales, 1, 0.2);
    // With one scale the choice is always that bank, and only the first call loads it.
    EXPECT_TRUE(loadCommonMultiresBankfile(0.5));
    // The wanted scale differs, but the choice already stands, so false here means that nothing
    // new was loaded.
    EXPECT_FALSE(loadCommonMultiresBankfile(7));
    EXPECT_DOUBLE_EQ(loadedCommonMultiresbankfileScaleFactor(), 2.56);
    ASSERT_TRUE(loadCommonNativeBankfile());
    EXPECT_FALSE(getCommonNativeBank().IsFormatted());
    EXPECT_NE(getCommonNativeBank().GetImage("circle_soft"), nullptr);
    // A missing bank file still fixes the choice, so the scale is known.
    const char* missing[] = {"nowhere.bbk"};
    // Naming the files again forgets the earlier choice, which is why the next load returns true
    // once more.
    setCommonMultiresBankfile(native.c_str(), missing, scales, 1, 0.2);
    EXPECT_TRUE(loadCommonMultiresBankfile(1));
    EXPECT_DOUBLE_EQ(loadedCommonMultiresbankfileScaleFactor(), 2.56);
}

TEST_F(CommonArt, TheVectorGraphicsDrawWithTheNativeBrushScaledWithTheSheet)
{
    const std::string native = writeBank("native.bbk", "circle_soft");
    const double scales[] = {1};
    const char* banks[] = {native.c_str()};
    setCommonMultiresBankfile(native.c_str(), banks, scales, 1, 0.2);
    ASSERT_TRUE(loadCommonNativeBankfile());
    SpriteSheet& sheet = getCommonNativeSheet();
    ASSERT_TRUE(sheet.Create(400, 240, 256));
    // A 400 x 240 design on 800 x 480 gives scale 2, so the 1.5 brush comes out 3 thick.
    sheet.ComputeTransform(800, 480);
    setCommonLineBrush("circle_soft", 1.5);
    initCommonVectorGraphics();
    const VGrafx& vg = getCommonVectorGraphics();
    EXPECT_EQ(vg.GetLineBrush(), getCommonNativeBank().GetImage("circle_soft"));
    EXPECT_DOUBLE_EQ(vg.GetLineThickness(), 2 * 1.5);
    EXPECT_EQ(vg.GetSheet(), &sheet);
    EXPECT_TRUE(vg.GetUseTransform());
    // The sheet's new scale of 4 reaches the line thickness through the resize call; the reference
    // taken before it stays good and then reads 6.
    sheet.ComputeTransform(1600, 960);
    resizeCommonGraphics();
    EXPECT_DOUBLE_EQ(vg.GetLineThickness(), 4 * 1.5);
    freeCommonNativeSheet();
}
