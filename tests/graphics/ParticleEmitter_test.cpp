/*
 * Runs particle emitters from configuration text or from fields set in code, and checks births,
 * motion, vertices, blending, saving and the refusal of bad input. Most tests write a
 * configuration into a temporary folder, load it, advance the emitter with a known amount of time
 * and then read its public fields. Time matters in two ways: births and ageing happen in fixed
 * steps of kStep, while movement follows the time passed to Update, so several tests use odd
 * fractions of a step. Messages are checked through the log file in the same temporary folders.
 */
#include "graphics/particles/ParticleEmitter.h"

#include "particleConfigs.h"

#include "platform/cp_log.h"
#include "support/TempFolders.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// GoogleTest makes a new fixture object for every test, so each one has its own TempFolders and
// leaves no configuration or log text for the next.
class ParticleEmitterTest : public ::testing::Test {
protected:
    TempFolders folders;

    // Writes the configuration into the temporary folder and loads it.
    bool load(ParticleEmitter& emitter, const std::string& text, const std::string& name = "fx.pex")
    {
        // The default name is reused, so a second load overwrites the first file. That does no
        // harm to an emitter loaded earlier, which has already read it.
        writeTextFile(folders.Temp(name), text);
        return emitter.LoadFromFile(folders.Temp(name).c_str());
    }

    std::string log() const { return readTextFile(folders.Save("log.txt")); }

    // Splits the time into equal updates, so one second in 60 updates passes 1/60 s each time. The
    // number of updates matters, because the emitter treats time in steps.
    static void run(ParticleEmitter& emitter, double seconds, int updates)
    {
        for (int i = 0; i < updates; ++i)
            emitter.Update(float(seconds / updates));
    }
};

// An emitter set up in code: one particle at a time, flying right at `speed`.
ParticleEmitter stillEmitter(float speed)
{
    ParticleEmitter e;
    e.speed = speed;
    e.particleLifeSpan = 10;
    // Equal start and finish values keep size and colour constant over the particle's life, so
    // position and age are what changes in these tests.
    e.startParticleSize = e.finishParticleSize = 4;
    e.startColor = e.finishColor = {1, 1, 1, 1};
    e.duration = -1;
    e.emissionRate = 1000; // a birth at every step while the pool has room
    // With room for one particle, the very high rate gives exactly one birth at the first step and
    // none after it while that particle lives.
    e.SetMaxParticles(1);
    e.Start();
    return e;
}

TEST_F(ParticleEmitterTest, EmbeddedTextureLoadsAndTheEmitterBornsAtItsRate)
{
    ParticleEmitter emitter;
    ASSERT_TRUE(load(emitter, particleConfig({{"texture", embeddedTexture(pngFileBytes(100, 60))}})));

    ASSERT_TRUE(emitter.texture);
    const ParticleEmitter::Texture2D& t = *emitter.texture;
    EXPECT_TRUE(t.loaded);
    EXPECT_EQ(t.width, 100);
    EXPECT_EQ(t.height, 60);
    // The texture sides are rounded up to powers of two, 100 to 128 and 60 to 64, so the picture
    // fills 100 / 128 = 0.78125 across and 60 / 64 = 0.9375 down. Texture coordinates must stop
    // there or the unused border would be drawn.
    EXPECT_EQ(t.textureWidth, 128);
    EXPECT_EQ(t.textureHeight, 64);
    EXPECT_FLOAT_EQ(t.uMax, 0.78125f);
    EXPECT_FLOAT_EQ(t.vMax, 0.9375f);
    EXPECT_FALSE(t.fileBytes.empty());
    EXPECT_FLOAT_EQ(emitter.emissionRate, 50);
    EXPECT_TRUE(emitter.active);
    EXPECT_EQ(emitter.fileName, "fx.pex");
    ASSERT_EQ(emitter.quads.size(), 100u);
    // Checked before any particle exists: the quads get their texture coordinates when the
    // configuration is loaded, one quad for each of the 100 places in the pool.
    EXPECT_FLOAT_EQ(emitter.quads[7].corners[3].u, 0.78125f);
    EXPECT_FLOAT_EQ(emitter.quads[7].corners[3].v, 0.9375f);

    // 100 particles living 2 s: 50 a second.
    run(emitter, 1.0, 60);
    EXPECT_NEAR(emitter.particleCount, 50, 1);
    EXPECT_EQ(emitter.quadCount, emitter.particleCount);
}

TEST_F(ParticleEmitterTest, DurationEndsEmissionButNotTheParticles)
{
    ParticleEmitter forever, halfSecond;
    ASSERT_TRUE(load(forever, particleConfig({{"particleLifeSpan", "value=\"10\""}})));
    ASSERT_TRUE(load(halfSecond, particleConfig({{"particleLifeSpan", "value=\"10\""}, {"duration", "value=\"0.5\""}})));
    // A life of 10 s with a pool of 100 gives 10 births a second. Three seconds therefore bring 30
    // particles and half a second brings 5, and none has died by the end, so the counts show
    // births alone.
    run(forever, 3.0, 180);
    run(halfSecond, 3.0, 180);
    EXPECT_TRUE(forever.active);
    EXPECT_NEAR(forever.particleCount, 30, 1);
    EXPECT_FALSE(halfSecond.active);
    EXPECT_NEAR(halfSecond.particleCount, 5, 1);
}

TEST_F(ParticleEmitterTest, ShortUpdatesMoveWithoutBirthsOrAgeing)
{
    ParticleEmitter e = stillEmitter(100);
    // One and a half steps run a single step and leave half a step in the accumulator. The next
    // 0.4 brings it to 0.9, still short of a step, so age stands still while the position
    // advances.
    e.Update(ParticleEmitter::kStep * 1.5f); // one step: the particle is born
    ASSERT_EQ(e.particleCount, 1);
    const ParticleEmitter::Particle before = e.particles[0];

    // The accumulator stays at most one step: nothing is born or aged, but it moves by dt.
    e.Update(ParticleEmitter::kStep * 0.4f);
    EXPECT_EQ(e.particleCount, 1);
    EXPECT_FLOAT_EQ(e.particles[0].timeToLive, before.timeToLive);
    EXPECT_NEAR(e.particles[0].position.x - before.position.x, 100 * ParticleEmitter::kStep * 0.4f, 1e-4);
}

TEST_F(ParticleEmitterTest, AParticleMovesOnlyForThePartOfTheUpdateAfterItsBirth)
{
    ParticleEmitter e = stillEmitter(100);
    const float dt = ParticleEmitter::kStep * 3.5f;
    e.Update(dt); // born in the first of three steps
    ASSERT_EQ(e.particleCount, 1);
    // The birth takes place one step into an update of 3.5 steps, so the particle travels for the
    // remaining 2.5. The offset that carries this must be back at 0 afterwards, or the next update
    // would be shortened as well.
    EXPECT_NEAR(e.particles[0].position.x, 100 * (dt - ParticleEmitter::kStep), 1e-3);
    EXPECT_EQ(e.particles[0].emitOffset, 0);
}

TEST_F(ParticleEmitterTest, RadialParticlesCircleTheEmitterWhereverItGoes)
{
    ParticleEmitter e = stillEmitter(0);
    e.emitterType = 1;
    // Equal radii keep the particle at distance 30 throughout, so any drift in the measured
    // distance comes from the centre.
    e.maxRadius = e.minRadius = 30;
    e.rotatePerSecond = 90;
    e.sourcePosition = {200, 100};
    e.Update(ParticleEmitter::kStep * 1.5f);
    // The emitter is moved after the birth, and the distance is measured from the new place: a
    // radial particle circles the current source position, not the one it was born at.
    e.sourcePosition = {50, 60};
    run(e, 0.5, 10);
    const ParticleEmitter::Particle& p = e.particles[0];
    // Drawing y is the negated internal y.
    EXPECT_NEAR(std::hypot(p.position.x - 50, -p.position.y - 60), 30, 1e-3);
    // Half a second at 90 degrees a second is 45 degrees. The rate is given in degrees but the
    // angle is kept in radians, so about 0.785 is expected.
    EXPECT_NEAR(p.angle, 0.5 * M_PI / 2, 0.01);
}

TEST_F(ParticleEmitterTest, VerticesAreTwoTrianglesPerParticleInDrawingCoordinates)
{
    ParticleEmitter e = stillEmitter(0);
    e.sourcePosition = {40, 20};
    e.startColor = e.finishColor = {2, 0.5, -1, 0.5}; // clamped per channel
    e.premultipliedColors = true;
    e.Update(ParticleEmitter::kStep * 1.5f);
    // Six vertices need two doubles each for position and texture coordinates and four bytes each
    // for colour, giving 12, 12 and 24. The caller supplies the arrays, and the return value
    // counts vertices, not particles.
    std::vector<double> positions(12), texCoords(12);
    std::vector<uint8_t> colors(24);
    ASSERT_EQ(e.BuildVertices(positions.data(), texCoords.data(), colors.data()), 6);
    // Corners 2, 0, 1, 1, 3, 2 of the square of side 4 around (40, 20), y down.
    const double expected[12] = {38, 18, 38, 22, 42, 22, 42, 22, 42, 18, 38, 18};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(positions[size_t(i)], expected[i]) << i;
    // Premultiplied by the unclamped alpha, then clamped: (1, 0.25, 0, 0.5).
    EXPECT_EQ(colors[0], 255);
    // The scaled channel is cut off, not rounded: 0.25 x 255 = 63.75 gives 63, and 0.5 x 255 =
    // 127.5 gives 127.
    EXPECT_EQ(colors[1], 63);
    EXPECT_EQ(colors[2], 0);
    EXPECT_EQ(colors[3], 127);
}

TEST_F(ParticleEmitterTest, BlendFactorsFollowTheTexture)
{
    const std::string texture = embeddedTexture(pngFileBytes(8, 8));
    struct Case {
        const char* source;
        const char* destination;
        bool withTexture;
        int blendSource, blendDestination, fileSource;
        bool premultiplied;
    };
    // 1, 770 and 771 are OpenGL's one, source alpha and one minus source alpha. Source 1 with 771
    // stands for premultiplied colours and holds when a texture is loaded; without one it falls
    // back to 770, in the field that is saved too. The unknown 5 becomes 0xFFFF for drawing while
    // the file's value is kept.
    const Case cases[] = {
        {"1", "771", true, 1, 771, 1, true},
        {"1", "771", false, 770, 771, 770, false},
        {"770", "1", false, 770, 1, 770, false},
        {"5", "771", false, 0xFFFF, 771, 5, false},
    };
    for (const Case& c : cases) {
        ConfigElements changes = {{"blendFuncSource", std::string("value=\"") + c.source + "\""},
                                  {"blendFuncDestination", std::string("value=\"") + c.destination + "\""}};
        if (c.withTexture)
            changes["texture"] = texture;
        ParticleEmitter e;
        ASSERT_TRUE(load(e, particleConfig(changes)));
        EXPECT_EQ(e.blendSource, c.blendSource) << c.source;
        EXPECT_EQ(e.blendDestination, c.blendDestination) << c.source;
        EXPECT_EQ(e.blendFuncSource, c.fileSource) << c.source;
        EXPECT_EQ(e.blendEquation, 0);
        EXPECT_EQ(e.premultipliedColors, c.premultiplied) << c.source;
    }
    EXPECT_NE(log().find("ParticleEmitter: Unknown blend factor 5\n"), std::string::npos);
}

TEST_F(ParticleEmitterTest, SavedConfigurationsLoadBackWithTheirTypeAndTexture)
{
    ParticleEmitter radial;
    ASSERT_TRUE(load(radial, particleConfig({{"emitterType", "value=\"1\""},
                                             {"maxRadius", "value=\"12.345\""},
                                             {"particleLifeSpan", "value=\"1.23456\""},
                                             {"startColor", "red=\"0.126\" green=\"1\" blue=\"0\" alpha=\"1\""},
                                             {"blendFuncSource", "value=\"1\""},
                                             {"texture", embeddedTexture(pngFileBytes(20, 10))}})));
    const std::string embedded = folders.Temp("saved.pex");
    ASSERT_TRUE(radial.SaveToFile(embedded.c_str(), false));
    const std::string text = readTextFile(embedded);
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the text begins with these lines, leading newline included.
    EXPECT_EQ(text.rfind("\n<particleEmitterConfig>\n    <absolutePosition value=\"0\"></absolutePosition>\n", 0), 0u);
    EXPECT_NE(text.find("<emitterType value=\"1\"></emitterType>"), std::string::npos);
    EXPECT_NE(text.find("<particleLifeSpan value=\"1.2346\"></particleLifeSpan>"), std::string::npos);
    // The closing tag is 24 characters long, so nothing, not even a newline, may follow it.
    EXPECT_EQ(text.substr(text.size() - 24), "</particleEmitterConfig>");

    ParticleEmitter back;
    ASSERT_TRUE(back.LoadFromFile(embedded.c_str()));
    EXPECT_EQ(back.emitterType, 1);
    // Saving rounds, so values come back changed: 12.345 and 0.126 return with two decimals as
    // 12.35 and 0.13, while the life span keeps four, 1.23456 becoming 1.2346.
    EXPECT_FLOAT_EQ(back.maxRadius, 12.35f);
    EXPECT_FLOAT_EQ(back.particleLifeSpan, 1.2346f);
    EXPECT_FLOAT_EQ(back.startColor.r, 0.13f);
    EXPECT_EQ(back.blendSource, 1);
    ASSERT_TRUE(back.texture);
    EXPECT_EQ(back.texture->width, 20);
    // The image file's bytes are compared, not its pixels: saving passes on the bytes kept from
    // loading instead of encoding the picture again.
    EXPECT_EQ(back.texture->fileBytes, radial.texture->fileBytes);

    // A separate texture is written beside the file and found there again.
    const std::string separate = folders.Temp("beside.pex");
    ASSERT_TRUE(radial.SaveToFile(separate.c_str(), true));
    EXPECT_NE(readTextFile(separate).find("<texture name=\"beside.png\" data=\"\"></texture>"), std::string::npos);
    ParticleEmitter besideBack;
    ASSERT_TRUE(besideBack.LoadFromFile(separate.c_str()));
    ASSERT_TRUE(besideBack.texture);
    EXPECT_EQ(besideBack.texture->height, 10);
}

TEST_F(ParticleEmitterTest, BadFilesAreRefusedAndLeaveTheEmitterAsItWas)
{
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not XML", "<particleEmitterConfig><speed value=\"1\">"},
        {"nested without end", deep},
        {"no root", "<emitter/>"},
        {"required element missing", particleConfig({{"gravity", ""}})},
        {"attribute missing", particleConfig({{"gravity", "x=\"1\""}})},
        {"number unreadable", particleConfig({{"speed", "value=\"fast\""}})},
        {"integer unreadable", particleConfig({{"emitterType", "value=\"1.5\""}})},
        {"not finite", particleConfig({{"angle", "value=\"inf\""}})},
    };
    ParticleEmitter e;
    // One emitter goes through every bad case, and its speed of 33 must survive them all. The
    // attribute case offers x = 1 without a y, so a loader that stored values while still reading
    // would leave gravity.x at 1.
    ASSERT_TRUE(load(e, particleConfig({{"speed", "value=\"33\""}})));
    for (const Case& c : cases) {
        EXPECT_FALSE(load(e, c.text)) << c.what;
        EXPECT_FLOAT_EQ(e.speed, 33) << c.what;
        EXPECT_FLOAT_EQ(e.gravity.x, 0) << c.what;
    }
    EXPECT_FALSE(e.LoadFromFile(folders.Temp("missing.pex").c_str()));
}

TEST_F(ParticleEmitterTest, BadTexturesLeaveTheEmitterUntextured)
{
    const std::vector<unsigned char> notAnImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    // A PNG header that claims 100000 x 100000 pixels.
    std::vector<unsigned char> huge = pngFileBytes(4, 4);
    // In a PNG, width and height are big-endian numbers at bytes 16 and 20. The bytes 00 01 86 A0
    // make 65536 + 34464 = 100000 for both.
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0x01;
    huge[18] = huge[22] = 0x86;
    huge[19] = huge[23] = 0xA0;
    struct Case {
        const char* what;
        std::string texture;
        bool logsFailedImage;
    };
    const Case cases[] = {
        {"not base64", "name=\"\" data=\"!!!!\"", false},
        {"base64 but not zlib", "name=\"\" data=\"aGVsbG8gd29ybGQ=\"", false},
        {"not an image", embeddedTexture(notAnImage), true},
        {"too large", embeddedTexture(huge), true},
        {"outside its folder", "name=\"../secret.png\" data=\"\"", false},
        {"missing file", "name=\"nothere.png\" data=\"\"", false},
    };
    for (const Case& c : cases) {
        // The log is restarted for every case. Otherwise the message from one failed image would
        // still be found when a later case expects none.
        cp_resetLogForNewRun();
        ParticleEmitter e;
        // A bad texture does not make the configuration fail: loading succeeds, and the emitter
        // ends up with no texture object or an unloaded one. Source blend 1 then falls back to
        // 770, as for a file that names no texture.
        ASSERT_TRUE(load(e, particleConfig({{"texture", c.texture}, {"blendFuncSource", "value=\"1\""}}))) << c.what;
        EXPECT_TRUE(!e.texture || (!e.texture->loaded && e.texture->textureIndex == -1)) << c.what;
        EXPECT_EQ(e.blendSource, 770) << c.what;
        EXPECT_EQ(log().find("ParticleEmitter: failed to load texture image\n") != std::string::npos,
                  c.logsFailedImage)
            << c.what;
    }
}

TEST_F(ParticleEmitterTest, HugePoolsAreLimitedWithALogLine)
{
    ParticleEmitter e;
    ASSERT_TRUE(load(e, particleConfig({{"maxParticles", "value=\"1e12\""}, {"particleLifeSpan", "value=\"0\""}})));
    // The count is limited twice: 1e12 first becomes 4294967295, the largest unsigned 32-bit
    // value, which is the number in the log, and then the pool's own limit of 65536 applies.
    EXPECT_EQ(e.maxParticles, ParticleEmitter::kMaxPoolSize);
    EXPECT_EQ(e.particles.size(), size_t(ParticleEmitter::kMaxPoolSize));
    EXPECT_NE(log().find("ParticleEmitter: a pool of 4294967295 particles is more than 65536"), std::string::npos);
    // A life span of 0 births whenever the pool has room; those particles die at once.
    e.Update(0.01f);
    EXPECT_EQ(e.particleCount, 0);
}

TEST_F(ParticleEmitterTest, TheSameSeedGivesTheSameParticles)
{
    ParticleEmitter a, b;
    const std::string text = particleConfig({{"speed", "value=\"50\""},
                                             {"speedVariance", "value=\"20\""},
                                             {"angleVariance", "value=\"180\""},
                                             {"gravity", "x=\"0\" y=\"-30\""},
                                             {"particleLifespanVariance", "value=\"1\""}});
    ASSERT_TRUE(load(a, text));
    ASSERT_TRUE(load(b, text));
    std::srand(7);
    run(a, 2.0, 120);
    // Both emitters draw from the one global rand sequence, so it is seeded again and the runs
    // follow each other. Taking turns between them would give each a different share of the
    // numbers.
    std::srand(7);
    run(b, 2.0, 120);
    ASSERT_EQ(a.particleCount, b.particleCount);
    ASSERT_GT(a.particleCount, 0);
    // The whole pool is compared byte for byte, including places beyond particleCount, so unused
    // entries must also hold the same contents in both emitters.
    EXPECT_EQ(std::memcmp(a.particles.data(), b.particles.data(), sizeof(ParticleEmitter::Particle) * a.particles.size()),
              0);
}

} // namespace
