// Game emitter files of weapon packs (".emi"): an input is the de-scrambled text. Properties:
// names end inside their field, definitions and nodes stay within a bound of the text, no node
// sprays faster than the limit, and a live emitter of every definition runs for a second of
// game steps, spraying into a particle list whose chain stays whole.
#include "graphics/particles/SGEmitterList.h"
#include "core/containers/ParticleList.h"

#include "fuzz/fuzzing.h"

#include <cstring>
#include <string>

namespace {

constexpr int kSteps = 60;
constexpr double kStep = 1.0 / 60.0;

// Walks the chain of live particles from both ends; false when it loops or the ends disagree.
bool chainWhole(const ParticleList& list)
{
    int32_t forward = 0, last = -1;
    for (int32_t i = list.m_first; i != -1; i = list.particles[i].next) {
        if (i < 0 || i >= list.m_size || ++forward > list.m_size)
            return false;
        last = i;
    }
    return last == list.m_last;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // the reader stops at a NUL
    SGEmitterList list;
    SGEmitter::ParseRecords(list, text.c_str(), nullptr);

    size_t nodes = 0;
    for (const SGEmitter& emitter : list.definitions) {
        fuzzRequire(std::memchr(emitter.name, '\0', sizeof emitter.name) != nullptr, "names end inside their field");
        for (const SGEmitterNodeDef& node : emitter.nodes)
            fuzzRequire(!(node.particlesPerSecond > SGEmitter::kMaxParticlesPerSecond), "sprays within the limit");
        nodes += emitter.nodes.size();
    }
    fuzzRequire(list.definitions.size() <= size / 8 + 1 && nodes <= size / 5 + 1,
                "definitions and nodes within a bound of the text");

    ParticleList particles;
    particles.Init(1000, 1000, 0, nullptr, false, 0, 384);
    for (const SGEmitter& emitter : list.definitions)
        fuzzRequire(list.Add(emitter.name, &particles, nullptr, 160, 240, 0.5) != nullptr,
                    "every definition makes a live emitter");
    for (int step = 0; step < kSteps; ++step) {
        list.Update(kStep);
        fuzzRequire(chainWhole(particles), "the particle chain stays whole");
        // The game's particles fade and fall; here they are dropped each step.
        particles.Init(1000, 1000, 0, nullptr, false, 0, 384);
    }
    fuzzRequire(list.live.empty(), "emitters with a lifetime end");
    return 0;
}
