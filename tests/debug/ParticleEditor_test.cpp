#include "particleConfigs.h"
#include "support/TempFolders.h"

#include "common/art/commonParticles.h"
#include "debug/editor/FilePicker.h"
#include "debug/particles/ParticleEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh editor and the common emitter list, in the test's folders.
class ParticleEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCommonParticles(false);
        initCommonParticles();
        editor.Reset();
        editor.fileNameText.clear();
        editor.outputTexturePng = false;
        editor.loopPlayback = true;
    }
    void TearDown() override
    {
        editor.Reset();
        terminateCommonParticles();
    }
    std::string writeConfig(const std::string& name, const ConfigElements& changes = {})
    {
        const std::string path = folders.Save(name);
        writeTextFile(path, particleConfig(changes));
        return path;
    }

    TempFolders folders;
    ParticleEditor& editor = getParticleEditor();
};

TEST_F(ParticleEditorTest, TheDialogProposesNamesFromTheFilenameField)
{
    struct Case {
        const char* field;
        ParticleEditor::FileAction action;
        const char* proposed;
        const char* title;
    };
    const Case cases[] = {
        {"fx/fire.pex", ParticleEditor::FileAction::SaveEmitter, "fire.pex", "Save PEX File"},
        {"", ParticleEditor::FileAction::SaveEmitter, "", "Save PEX File"},
        {"fx/fire.pex", ParticleEditor::FileAction::ExportTexture, "fire.png", "Save Image File"},
        {"", ParticleEditor::FileAction::ExportTexture, "texture.png", "Save Image File"},
    };
    for (const Case& c : cases) {
        editor.fileNameText = c.field;
        editor.Picker().SetFileName("left over");
        editor.RequestFile(c.action);
        EXPECT_STREQ(editor.Picker().fileName, c.proposed) << c.field;
        EXPECT_EQ(editor.Picker().title, c.title);
        EXPECT_FALSE(editor.Picker().mustExist);
        EXPECT_TRUE(editor.pickerRequested);
    }
    editor.RequestFile(ParticleEditor::FileAction::OpenEmitter);
    EXPECT_EQ(editor.Picker().title, "Open PEX File");
    EXPECT_TRUE(editor.Picker().mustExist);
    EXPECT_STREQ(editor.Picker().filters[0], "*.pex");
}

TEST_F(ParticleEditorTest, ASavedEmitterLoadsBackWithItsEdits)
{
    editor.OpenEmitterFile(writeConfig("start.pex"));
    ASSERT_EQ(editor.emitter.maxParticles, 100u);
    editor.emitter.speed = 42;
    editor.emitter.tangentialAccelVariance = 12.5f;
    editor.emitter.emitterType = 1;
    editor.emitter.maxRadius = 80;
    editor.ApplyMaxParticles(250);
    editor.SetBlendFactors(768, 1); // kept, though OpenGL ES 1 cannot blend by source colour
    const std::string saved = folders.Save("edited.pex");
    ASSERT_TRUE(editor.SaveEmitterFile(saved));

    ParticleEmitter loaded(saved.c_str());
    EXPECT_EQ(loaded.maxParticles, 250u);
    EXPECT_FLOAT_EQ(loaded.speed, 42);
    EXPECT_FLOAT_EQ(loaded.tangentialAccelVariance, 12.5f);
    EXPECT_EQ(loaded.emitterType, 1);
    EXPECT_FLOAT_EQ(loaded.maxRadius, 80);
    EXPECT_EQ(loaded.blendFuncSource, 768);
    EXPECT_FLOAT_EQ(loaded.emissionRate, editor.emitter.emissionRate);
}

TEST_F(ParticleEditorTest, AFileThatCannotBeReadGivesADefaultEmitter)
{
    editor.OpenEmitterFile(writeConfig("start.pex"));
    editor.OpenEmitterFile(folders.Save("missing.pex"));
    EXPECT_EQ(editor.emitter.maxParticles, 0u);
    EXPECT_TRUE(editor.emitter.active);
    EXPECT_EQ(editor.linkedEmitter, -1);
}

TEST_F(ParticleEditorTest, SwitchingTheTypeKeepsTheOtherTypesValues)
{
    editor.OpenEmitterFile(writeConfig("start.pex", {{"gravity", "x=\"12\" y=\"-30\""}}));
    editor.emitter.emitterType = 1;
    editor.emitter.emitterType = 0;
    EXPECT_FLOAT_EQ(editor.emitter.gravity.x, 12);
    EXPECT_FLOAT_EQ(editor.emitter.gravity.y, -30);
}

TEST_F(ParticleEditorTest, LoopPlaybackRestartsAFinishedEmitterOnceItsParticlesDied)
{
    editor.OpenEmitterFile(writeConfig("short.pex", {{"duration", "value=\"0.1\""}, {"particleLifeSpan", "value=\"0.2\""}}));
    for (int i = 0; i < 20 && editor.emitter.active; ++i)
        editor.emitter.Update(0.02f);
    ASSERT_FALSE(editor.emitter.active);
    ASSERT_GT(editor.emitter.particleCount, 0);
    editor.KeepLooping();
    EXPECT_FALSE(editor.emitter.active) << "particles still live";
    for (int i = 0; i < 20; ++i)
        editor.emitter.Update(0.02f);
    ASSERT_EQ(editor.emitter.particleCount, 0);
    editor.loopPlayback = false;
    editor.KeepLooping();
    EXPECT_FALSE(editor.emitter.active);
    editor.loopPlayback = true;
    editor.KeepLooping();
    EXPECT_TRUE(editor.emitter.active);
}

TEST_F(ParticleEditorTest, ALinkedEmitterTakesTheConfigurationAndKeepsItsRunningState)
{
    // Slot 0 is linked like any other.
    const int index = loadCommonParticleEmitter(writeConfig("game.pex").c_str(), true);
    ASSERT_EQ(index, 0);
    ParticleEmitter& game = *getCommonParticleEmitter(index);
    game.Start();
    for (int i = 0; i < 30; ++i)
        game.Update(0.02f);
    const int32_t live = game.particleCount;
    const float elapsed = game.elapsedTime;
    ASSERT_GT(live, 0);

    editor.OpenCommonEmitter(index);
    EXPECT_EQ(editor.linkedEmitter, index);
    EXPECT_EQ(editor.fileNameText, getCommonParticleEmitterName(*getCommonParticleEmitters()[0]));
    editor.emitter.speed = 77;
    editor.emitter.startColor = {0.5f, 0.25f, 1, 1};
    editor.UpdateLink();
    EXPECT_FLOAT_EQ(game.speed, 77);
    EXPECT_FLOAT_EQ(game.startColor.g, 0.25f);
    EXPECT_EQ(game.particleCount, live);
    EXPECT_FLOAT_EQ(game.elapsedTime, elapsed);
    EXPECT_TRUE(game.active);

    // A smaller pool reshapes the game's buffers without reading past them.
    editor.ApplyMaxParticles(10);
    editor.UpdateLink();
    EXPECT_EQ(game.particles.size(), 10u);
    EXPECT_LE(game.particleCount, 10);
    game.Update(0.02f);

    // "New" ends the link; an emptied slot is left alone.
    editor.NewEmitter();
    editor.emitter.speed = 1;
    editor.UpdateLink();
    EXPECT_FLOAT_EQ(game.speed, 77);
    editor.OpenCommonEmitter(index);
    freeCommonParticleEmitter(index);
    editor.UpdateLink();
    EXPECT_EQ(getCommonParticleEmitter(index), nullptr);
}

TEST_F(ParticleEditorTest, TexturesLoadAndExportThroughTheirFiles)
{
    const std::vector<unsigned char> png = pngFileBytes(8, 4);
    const std::string picture = folders.Save("dot.png");
    writeTextFile(picture, std::string(png.begin(), png.end()));
    writeTextFile(folders.Save("not.png"), "no picture");
    editor.OpenEmitterFile(writeConfig("start.pex"));
    ASSERT_TRUE(editor.LoadTextureFile(picture));
    ASSERT_TRUE(editor.emitter.texture);
    EXPECT_EQ(editor.emitter.texture->width, 8);
    EXPECT_FALSE(editor.LoadTextureFile(folders.Save("not.png")));
    EXPECT_EQ(editor.emitter.texture->width, 8) << "a file that is no picture keeps the texture";
    EXPECT_FALSE(editor.LoadTextureFile(folders.Save("missing.png")));

    ASSERT_TRUE(editor.ExportTextureFile(folders.Save("out.png")));
    EXPECT_EQ(readTextFile(folders.Save("out.png")), std::string(png.begin(), png.end()));

    editor.outputTexturePng = true;
    ASSERT_TRUE(editor.SaveEmitterFile(folders.Save("withpng.pex")));
    EXPECT_TRUE(fileExists(folders.Save("withpng.png"))) << "the texture beside the emitter file";
}

TEST_F(ParticleEditorTest, SamplesAreThePexFilesOfTheSampleFolder)
{
    // The sample folder lies two levels above the resource folder.
    const std::string data = folders.Data("a/b");
    fs::create_directories(data);
    setenv("KELVADOR_DATA", data.c_str(), 1);
    const std::string samples = folders.Data("engine/docs/pex_samples/");
    writeTextFile(samples + "fire.pex", particleConfig({{"speed", "value=\"33\""}}));
    writeTextFile(samples + "SMOKE.PEX", particleConfig());
    writeTextFile(samples + "notes.txt", "x");
    editor.ScanSamples();
    std::sort(editor.sampleNames.begin(), editor.sampleNames.end());
    EXPECT_EQ(editor.sampleNames, (std::vector<std::string>{"SMOKE.PEX", "fire.pex"}));
    editor.OpenSampleEmitter("fire.pex");
    EXPECT_FLOAT_EQ(editor.emitter.speed, 33);

    fs::remove_all(samples);
    editor.ScanSamples();
    EXPECT_TRUE(editor.sampleNames.empty());
}

} // namespace
