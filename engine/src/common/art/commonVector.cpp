/*
 * Holds the one vector-graphics context and connects it to the native sheet and bank. The brush
 * name and scale wait in the common configuration until initialisation reads them, so they must be
 * set, and the bank loaded, before that step.
 */
#include "commonVector.h"

#include "commonBanks.h"
#include "commonSheets.h"
#include "common/commonState.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"

namespace {

VGrafx g_vectorGraphics;

// A sheet scale of 2 and a brush scale of 0.5 give a thickness of 1. The context receives the
// finished product, so a new sheet scale means setting it again.
double lineThickness()
{
    return getCommonNativeSheet().GetScale() * commonState().config.lineBrushScale;
}

} // namespace

void setCommonLineBrush(const char* imageName, double scale)
{
    CommonConfig& config = commonState().config;
    config.lineBrushConfigured = true;
    config.lineBrushImage = imageName ? imageName : "";
    config.lineBrushScale = scale;
}

double getCommonLineBrushScale()
{
    return commonState().config.lineBrushScale;
}

VGrafx& getCommonVectorGraphics()
{
    return g_vectorGraphics;
}

void initCommonVectorGraphics()
{
    Image* brush = getCommonNativeBank().GetImage(commonState().config.lineBrushImage.c_str());
    g_vectorGraphics.Init(&getCommonNativeSheet());
    g_vectorGraphics.SetLineBrush(brush);
    g_vectorGraphics.SetLineThickness(lineThickness());
}

void resizeCommonVectorGraphics()
{
    g_vectorGraphics.SetLineBrush(g_vectorGraphics.GetLineBrush());
    g_vectorGraphics.SetLineThickness(lineThickness());
}

void freeCommonVectorGraphics()
{
    g_vectorGraphics.Clear();
}
