// Particle emitter configurations of content and mods ("particleEmitterConfig" XML files, with a
// texture embedded or beside them). Properties: a refused file changes nothing of the emitter
// it was loaded into; a loaded one runs within its pool and builds six vertices a particle; and
// what it writes loads again and is written identically.
#include "graphics/particles/ParticleEmitter.h"

#include "fuzz/fuzzing.h"

#include <string>
#include <vector>

namespace {

// A complete configuration: the emitter every input is loaded into.
const char kBase[] = "<particleEmitterConfig>\n"
                     "  <sourcePosition x=\"0\" y=\"0\"/>\n"
                     "  <sourcePositionVariance x=\"4\" y=\"4\"/>\n"
                     "  <speed value=\"30\"/>\n"
                     "  <particleLifeSpan value=\"0.5\"/>\n"
                     "  <gravity x=\"0\" y=\"-10\"/>\n"
                     "  <startColor red=\"1\" green=\"0.5\" blue=\"0\" alpha=\"1\"/>\n"
                     "  <startColorVariance red=\"0\" green=\"0\" blue=\"0\" alpha=\"0\"/>\n"
                     "  <finishColor red=\"1\" green=\"1\" blue=\"1\" alpha=\"0\"/>\n"
                     "  <finishColorVariance red=\"0\" green=\"0\" blue=\"0\" alpha=\"0\"/>\n"
                     "  <maxParticles value=\"20\"/>\n"
                     "  <startParticleSize value=\"8\"/>\n"
                     "  <duration value=\"-1\"/>\n"
                     "  <emitterType value=\"0\"/>\n"
                     "  <blendFuncSource value=\"770\"/>\n"
                     "  <blendFuncDestination value=\"771\"/>\n"
                     "</particleEmitterConfig>\n";

std::string written(const ParticleEmitter& emitter)
{
    return emitter.WriteConfig(fuzzFolders().Temp("written.pex").c_str(), false);
}

void run(ParticleEmitter& emitter)
{
    for (int step = 0; step < 8; ++step) {
        emitter.Update(1.0f / 30.0f);
        fuzzRequire(emitter.particleCount >= 0 && uint32_t(emitter.particleCount) <= emitter.maxParticles &&
                        emitter.maxParticles <= ParticleEmitter::kMaxPoolSize,
                    "particles stay within the pool");
        fuzzRequire(emitter.quadCount >= 0 && emitter.quadCount <= emitter.particleCount,
                    "a quad for every living particle at most");
    }
    const size_t vertices = size_t(emitter.quadCount) * 6;
    std::vector<double> positions(vertices * 2), texCoords(vertices * 2);
    std::vector<uint8_t> colors(vertices * 4);
    fuzzRequire(size_t(emitter.BuildVertices(positions.data(), texCoords.data(), colors.data())) == vertices,
                "six vertices a quad");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string base = fuzzFolders().Temp("base.pex");
    writeFuzzFile(base, kBase);
    ParticleEmitter emitter;
    fuzzRequire(emitter.LoadFromFile(base.c_str()), "the base configuration loads");
    const std::string before = written(emitter);

    const std::string path = fuzzFolders().Temp("fuzz.pex");
    writeFuzzFile(path, data, size);
    if (!emitter.LoadFromFile(path.c_str())) {
        fuzzRequire(written(emitter) == before, "a refused file changes nothing");
        return 0;
    }
    run(emitter);

    const std::string text = written(emitter);
    const std::string again = fuzzFolders().Temp("again.pex");
    writeFuzzFile(again, text);
    ParticleEmitter reloaded;
    fuzzRequire(reloaded.LoadFromFile(again.c_str()), "what is written loads again");
    fuzzRequire(written(reloaded) == text, "what loads again is written identically");
    return 0;
}
