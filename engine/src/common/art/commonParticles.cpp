/*
 * Keeps loaded particle emitters and the running instances copied from them, all in one state
 * object reached through particles(). A load puts an emitter in the table, and a start copies it
 * into an instance that has its own emitter and clock from then on. The update ages and moves the
 * instances, removes finished ones and clears the drawn marks; draw calls then turn unmarked
 * instances into tinted, transformed triangles. The design-space choice belongs before
 * initialisation, which builds the shared transform and hands load, release, start and find to the
 * particle-effect links.
 */
#include "commonParticles.h"

#include "commonSheets.h"
#include "common/commonState.h"

#include "core/Color.h"
#include "core/math/Matrix4.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/particles/particleEffectLinks.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/display/cp_screen.h"

#include <algorithm>
#include <list>
#include <map>

namespace {

// Ids start high, so that they never pass for small numbers (or 0, "none").
constexpr uint32_t kFirstId = 0xD000;
constexpr uint32_t kLastIdBeforeWrap = 0xFFF866AE;

struct CommonParticles {
    bool designSpace = false;
    // A record is owned here through a pointer, so growth of the table moves the pointers and
    // leaves the emitters at their addresses.
    std::vector<std::unique_ptr<CommonParticleEmitter>> table;
    // Borrowed pointers into the table; an entry has to go whenever its record does.
    std::map<std::string, CommonParticleEmitter*> cached; // by path after cp_path
    // A list keeps the address of an instance valid while others are started or erased, which
    // pointers from findCommonParticles rely on.
    std::list<ParticleInstance> instances;                // in start order
    uint32_t nextId = kFirstId;
    Matrix4 transform;
    // Scratch buffers shared by all instances; they hold one instance's vertices at a time and
    // grow but are not shrunk.
    std::vector<double> positions, texCoords;
    std::vector<uint8_t> colors;
};

// Never destroyed: game emitters held in other static objects still release their effects
// while the process ends.
CommonParticles& particles()
{
    static CommonParticles* state = new CommonParticles;
    return *state;
}

bool isNeutral(const double (&tint)[4])
{
    return tint[0] + tint[1] + tint[2] + tint[3] == 4;
}

// Each colour byte times its factor; a factor above 1 saturates.
void tintColors(uint8_t* colors, int vertices, const double (&tint)[4])
{
    // The product is cut, not rounded: 255 with a factor of 0.5 gives 127.5 and is stored as 127,
    // while a factor of 1.5 gives 382 and is stored as 255.
    for (int v = 0; v < vertices; ++v, colors += 4)
        for (int k = 0; k < 4; ++k)
            colors[k] = uint8_t(std::clamp(int(colors[k] / 255.0 * tint[k] * 255), 0, 255));
}

void drawInstance(ParticleInstance& instance)
{
    CommonParticles& s = particles();
    // Marked before the vertices are built, so an instance that has nothing to show also counts as
    // drawn until the next update.
    instance.drawn = 1;
    ParticleEmitter& emitter = instance.emitter;
    // Room for the largest possible result at six vertices a particle: 100 particles need 600
    // vertices, which is 1200 doubles for positions and 2400 colour bytes. The three buffers grow
    // together, so the size of the first speaks for all.
    const size_t vertices = size_t(emitter.maxParticles) * 6;
    if (s.positions.size() < vertices * 2) {
        s.positions.resize(vertices * 2);
        s.texCoords.resize(vertices * 2);
        s.colors.resize(vertices * 4);
    }
    const int n = emitter.BuildVertices(s.positions.data(), s.texCoords.data(), s.colors.data());
    if (n == 0)
        return;
    // An attached instance adds its position here, so its live particles move along with it. For a
    // detached one the update has already given the position to the emitter, and adding it again
    // would count it twice.
    const double dx = instance.offsetX + (instance.attached ? instance.x : 0);
    const double dy = instance.offsetY + (instance.attached ? instance.y : 0);
    const Matrix4& transform = instance.transform ? *instance.transform : s.transform;
    for (int v = 0; v < n; ++v) {
        double* p = &s.positions[size_t(v) * 2];
        p[0] += dx;
        p[1] += dy;
        transform.TransformPointArray(p);
    }
    if (!isNeutral(instance.tint))
        tintColors(s.colors.data(), n, instance.tint);
    // Read through the pointer at each draw, so a change to that colour shows without a restart.
    // It multiplies the bytes the first tint has already changed.
    if (const Color* second = instance.secondTint) {
        const double factors[4] = {second->r, second->g, second->b, second->a};
        if (!isNeutral(factors))
            tintColors(s.colors.data(), n, factors);
    }
    cp_3d_setBlendFunc(emitter.blendSource, emitter.blendDestination, emitter.blendEquation);
    const int texture = emitter.texture ? emitter.texture->textureIndex : -1;
    cp_3d_drawTrianglesColored(texture, s.texCoords.data(), s.positions.data(), s.colors.data(), n);
}

uint32_t startLink(int index, bool loop, bool restart, int group, bool attached, const double* xSource,
                   const double* ySource, const Matrix4* transform, double x, double y, double delay, double duration,
                   double r, double g, double b, double a, const Color* secondTint)
{
    return startCommonParticles(index, loop, restart, group, attached, xSource, ySource, transform, x, y, delay,
                                duration, r, g, b, a, secondTint);
}

} // namespace

void setCommonParticles(bool designSpace)
{
    // The new choice reaches the transform at its next rebuild, not here.
    commonState().config.particlesConfigured = true;
    particles().designSpace = designSpace;
}

void initCommonParticles()
{
    CommonParticles& s = particles();
    s.instances.clear();
    s.table.clear();
    s.cached.clear();
    // Numbering starts over, so an id kept from before an initialisation must be dropped: it can
    // come to name a new instance.
    s.nextId = kFirstId;
    updateCommonParticleTransform();
    ParticleEffectLinks& links = particleEffectLinks();
    links.load = loadCommonParticleEmitter;
    links.release = freeCommonParticleEmitter;
    links.start = startLink;
    links.find = findCommonParticles;
}

void terminateCommonParticles()
{
    // The links stay installed and still work on the empty state: a late release finds its index
    // out of range and returns.
    CommonParticles& s = particles();
    s.instances.clear();
    s.table.clear();
    s.cached.clear();
}

int loadCommonParticleEmitter(const char* fileName, bool cached)
{
    if (!fileName)
        return -1;
    CommonParticles& s = particles();
    // The converted path is the cache key, so lookup and entry have to use the same conversion.
    const std::string path = cp_path(fileName);
    if (cached) {
        const auto found = s.cached.find(path);
        if (found != s.cached.end()) {
            ++found->second->referenceCount;
            return found->second->index;
        }
    }
    auto record = std::make_unique<CommonParticleEmitter>();
    // The index is the slot the record will take. The record enters the table after a successful
    // load, so a failed one uses up no index.
    record->index = int32_t(s.table.size());
    if (!record->emitter.LoadFromFile(path.c_str()))
        return -1;
    if (cached) {
        record->referenceCount = 1;
        record->cacheKey = path;
        s.cached[path] = record.get();
    }
    s.table.push_back(std::move(record));
    return s.table.back()->index;
}

void freeCommonParticleEmitter(int index)
{
    CommonParticles& s = particles();
    if (index < 0 || size_t(index) >= s.table.size() || !s.table[size_t(index)])
        return;
    CommonParticleEmitter& record = *s.table[size_t(index)];
    // Counts of 1 and 0 both fall through to the release: the last user of a cached emitter, or
    // the single owner of an uncached one. A cached emitter loaded three times goes 3, 2, 1 and is
    // released by the third call.
    if (record.referenceCount >= 2) {
        --record.referenceCount;
        return;
    }
    // The record leaves the index under the key it was entered with.
    if (!record.cacheKey.empty())
        s.cached.erase(record.cacheKey);
    // Instances already started stay in the list, since they run on their own copies.
    s.table[size_t(index)].reset();
}

ParticleEmitter* getCommonParticleEmitter(int index)
{
    CommonParticles& s = particles();
    if (index < 0 || size_t(index) >= s.table.size() || !s.table[size_t(index)])
        return nullptr;
    return &s.table[size_t(index)]->emitter;
}

const std::vector<std::unique_ptr<CommonParticleEmitter>>& getCommonParticleEmitters()
{
    return particles().table;
}

std::string getCommonParticleEmitterName(const CommonParticleEmitter& record)
{
    return record.emitter.directory + "/" + record.emitter.fileName;
}

// The x and y sources, the transform and the second tint are kept as pointers and read by later
// updates and draws, so whatever they point to must outlive the instance. Each of them may be
// null.
uint32_t startCommonParticles(int index, bool loop, bool restart, int group, bool attached, const double* xSource,
                              const double* ySource, const Matrix4* transform, double x, double y, double delay,
                              double duration, double r, double g, double b, double a, const Color* secondTint)
{
    const ParticleEmitter* source = getCommonParticleEmitter(index);
    if (!source)
        return 0;
    // The negated comparison also refuses a duration that is not a number.
    if (loop && !(duration > 0)) {
        cp_log("Particles: a looping instance of emitter %i needs a duration above 0\n", index);
        return 0;
    }
    CommonParticles& s = particles();
    ParticleInstance& instance = s.instances.emplace_back();
    instance.emitterIndex = index;
    instance.emitter = *source;
    // The loaded emitter's own source position becomes an offset added at drawing, and the copy
    // starts from zero. Left in the copy as well, it would count twice for an attached instance.
    instance.offsetX = source->sourcePosition.x;
    instance.offsetY = source->sourcePosition.y;
    instance.emitter.sourcePosition = {0, 0};
    instance.x = x;
    instance.y = y;
    instance.delay = delay;
    instance.duration = duration;
    instance.loop = loop;
    instance.restart = restart;
    instance.group = group;
    instance.tint[0] = r;
    instance.tint[1] = g;
    instance.tint[2] = b;
    instance.tint[3] = a;
    instance.attached = attached;
    instance.xSource = xSource;
    instance.ySource = ySource;
    instance.transform = transform;
    instance.secondTint = secondTint;
    instance.id = s.nextId;
    // Wraps to 1 and not to 0, which stays reserved for a failed start.
    s.nextId = s.nextId > kLastIdBeforeWrap ? 1 : s.nextId + 1;
    // A negative age is the time still to wait. The duration counts from age 0, so the delay comes
    // on top of it.
    if (delay != 0)
        instance.age = -delay;
    return instance.id;
}

ParticleInstance* findCommonParticles(uint32_t id)
{
    for (ParticleInstance& instance : particles().instances)
        if (instance.id == id)
            return &instance;
    return nullptr;
}

int getCommonParticleCount()
{
    return int(particles().instances.size());
}

void pauseCommonParticles(int group, bool paused)
{
    for (ParticleInstance& instance : particles().instances)
        if (instance.group == group)
            instance.paused = paused;
}

void stopAllCommonParticles()
{
    particles().instances.clear();
}

void updateCommonParticles(double delta)
{
    // In other graphics modes nothing ages and the drawn marks stay as they are.
    if (cp_getGraphicsMode() != 3)
        return;
    std::list<ParticleInstance>& instances = particles().instances;
    for (auto it = instances.begin(); it != instances.end();) {
        ParticleInstance& instance = *it;
        // Cleared before the pause test, so a paused instance stands still but is still drawn.
        instance.drawn = 0;
        if (instance.paused) {
            ++it;
            continue;
        }
        if (instance.xSource)
            instance.x = *instance.xSource;
        if (instance.ySource)
            instance.y = *instance.ySource;
        if (!instance.attached)
            instance.emitter.sourcePosition = {float(instance.x), float(instance.y)};
        // The age is tested before the delta is added. With a delay of 0.5 and steps of 0.25, the
        // first two updates only bring the age to 0 and the third is the first to run the emitter.
        if (instance.age >= 0)
            instance.emitter.Update(float(delta));
        instance.age += delta;
        if (instance.age >= instance.duration) {
            if (!instance.loop) {
                it = instances.erase(it);
                continue;
            }
            // A run's length may have been set to 0 after the start: the run then restarts.
            if (instance.duration > 0) {
                // The remainder is kept so that loops do not drift: an age of 2.5 with a duration
                // of 1 goes to 1.5 and then 0.5, however many runs one long delta covers.
                do
                    instance.age -= instance.duration;
                while (instance.age >= instance.duration);
            } else {
                instance.age = 0;
            }
            // Without the restart flag only the age wraps, and the emitter runs on undisturbed.
            if (instance.restart) {
                instance.emitter.Stop();
                instance.emitter.Start();
            }
        }
        ++it;
    }
}

void drawCommonParticles(int group)
{
    for (ParticleInstance& instance : particles().instances)
        if ((group == -1 || instance.group == group) && !instance.drawn)
            drawInstance(instance);
    // Instances set blend functions of their own, so the mode is put at 1 for whatever is drawn
    // next.
    cp_3d_setBlendMode(1);
}

void updateCommonParticleTransform()
{
    // The matrix is a copy of the sheet's scale and origin, so it must be rebuilt after each new
    // fit of the native sheet.
    CommonParticles& s = particles();
    s.transform.Identity();
    if (!s.designSpace)
        return;
    const SpriteSheet& sheet = getCommonNativeSheet();
    s.transform.Scale(sheet.GetScaleX(), sheet.GetScaleY(), 1);
    s.transform.Translate(sheet.ToScreenX(0), sheet.ToScreenY(0), 0);
}

const Matrix4& getCommonParticleTransform()
{
    return particles().transform;
}

void reloadCommonParticleTextures()
{
    for (const auto& record : particles().table)
        if (record)
            record->emitter.ReloadTexture();
}
