// The simulation side of ParticleEmitter: births, deaths, motion, quads and vertices.
#include "ParticleEmitter.h"

#include "platform/cp_log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Runs the particle simulation on a pool of fixed size and turns it into quads, then triangles.
// Update splits time into fixed steps that spawn particles through initParticle and age them; live
// ones stay packed at the front of the pool. It then moves each survivor once by the whole frame
// time in buildQuad, which fills the quads that BuildVertices expands. SetMaxParticles sizes both
// pools and writes the texture coordinates, so it must run after the texture or the particle count
// changes and before the next Update.
constexpr int32_t kOne = 1;
constexpr int32_t kSrcAlpha = 770;
constexpr int32_t kOneMinusSrcAlpha = 771;
// What the back end reports as an unknown factor and draws as ZERO.
constexpr int32_t kUnknownFactor = 0xFFFF;

// A fresh draw in [-1, 1) from rand(), whose range is 0 .. 2^31 - 1.
float randomMinusOneToOne()
{
    // Dividing by 2^30 maps 0 to -1 and 1073741824 to 0. The arithmetic stays in double because a
    // float cannot hold all 31 bits of the draw.
    return float(double(std::rand()) / 1073741824.0 - 1.0);
}

float toRadians(float degrees)
{
    return degrees / 180.0f * float(M_PI);
}

bool isKnownFactor(int32_t factor)
{
    // 776 already counts as unknown, as does any negative number.
    return factor == 0 || factor == 1 || (factor >= 768 && factor <= 775);
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

ParticleEmitter::ParticleEmitter() = default;

ParticleEmitter::ParticleEmitter(const char* path)
{
    // The result of the load is dropped here: after a failure the emitter has its default fields,
    // with no particles and inactive.
    LoadFromFile(path);
}

void ParticleEmitter::Reset()
{
    *this = ParticleEmitter();
}

void ParticleEmitter::SetBlendFunc(int32_t source, int32_t destination)
{
    // Cleared first, so that only the one branch below can turn it on; buildQuad reads it to
    // decide whether to multiply colours by alpha.
    premultipliedColors = false;
    if (source == kOne && destination == kOneMinusSrcAlpha) {
        // Premultiplied blending only suits the premultiplied pixels of a decoded texture.
        if (texture && texture->loaded) {
            premultipliedColors = true;
            blendFuncSource = blendSource = kOne;
        } else {
            // Without decoded pixels the pair 1/771 becomes 770/771. The blendFunc fields change
            // as well, so a later WriteConfig stores 770 as the source.
            blendFuncSource = blendSource = kSrcAlpha;
        }
        blendFuncDestination = blendDestination = kOneMinusSrcAlpha;
    } else {
        // The configured numbers are kept as given for saving, while blendSource and
        // blendDestination receive the checked ones.
        blendFuncSource = source;
        blendFuncDestination = destination;
        for (const int32_t factor : {source, destination})
            if (!isKnownFactor(factor))
                cp_log("ParticleEmitter: Unknown blend factor %i\n", factor);
        blendSource = isKnownFactor(source) ? source : kUnknownFactor;
        blendDestination = isKnownFactor(destination) ? destination : kUnknownFactor;
    }
    blendEquation = 0;
}

void ParticleEmitter::SetMaxParticles(uint32_t count)
{
    if (count > kMaxPoolSize) {
        cp_log("ParticleEmitter: a pool of %u particles is more than %u; %u are kept\n", count, kMaxPoolSize,
               kMaxPoolSize);
        count = kMaxPoolSize;
    }
    maxParticles = count;
    // The cast keeps the subtraction signed: a count of 0 gives -1, which the outer max lifts to
    // 0. A pool of 10 keeps at most 9 live particles.
    particleCount = std::max(0, std::min(particleCount, int32_t(maxParticles) - 1));
    particles.resize(maxParticles);
    quads.resize(maxParticles);
    const float u = texture ? texture->uMax : 0;
    const float v = texture ? texture->vMax : 0;
    // Texture coordinates are written only here, since buildQuad touches just positions and
    // colour. uMax and vMax are the far edges of the picture inside its texture.
    for (Quad& q : quads) {
        q.corners[0].u = 0;
        q.corners[0].v = 0;
        q.corners[1].u = u;
        q.corners[1].v = 0;
        q.corners[2].u = 0;
        q.corners[2].v = v;
        q.corners[3].u = u;
        q.corners[3].v = v;
    }
}

void ParticleEmitter::Start()
{
    // Particles still alive are left in place and go on ageing alongside the new ones.
    active = true;
    emitCounter = 0;
    elapsedTime = 0;
    timeAccumulator = 0;
}

void ParticleEmitter::Stop()
{
    // This ends births only; Update goes on moving and ageing the live particles until they run
    // out.
    active = false;
    emitCounter = 0;
    elapsedTime = 0;
}

// The order of the draws is part of the behaviour: a run is reproduced only when every
// particle draws the same values in the same order.
void ParticleEmitter::initParticle(Particle& p) const
{
    // This is the first draw of a birth. A lifetime clamped to 0 uses no other draw, while a full
    // birth uses 21, so adding or moving one shifts every later particle.
    p.timeToLive = std::max(0.0f, particleLifeSpan + particleLifespanVariance * randomMinusOneToOne());
    if (p.timeToLive == 0)
        return; // dies in this step's ageing, before any quad is built for it

    p.position.x = sourcePosition.x + sourcePositionVariance.x * randomMinusOneToOne();
    // The source is y down and the particle y up, hence the negation: a source of (100, 50)
    // without variance gives (100, -50). The start position leaves the variance out, so the spread
    // itself gives buildQuad a radial direction.
    p.position.y = sourcePositionVariance.y * randomMinusOneToOne() - sourcePosition.y;
    p.startPosition = {sourcePosition.x, -sourcePosition.y};

    const float a = toRadians(angle + angleVariance * randomMinusOneToOne());
    const float v = speed + speedVariance * randomMinusOneToOne();
    p.direction = {std::cos(a) * v, std::sin(a) * v};

    p.radius = maxRadius + maxRadiusVariance * randomMinusOneToOne();
    // Rates are the whole change divided by the lifetime, which is why 0 had to return earlier.
    // From radius 100 to 0 in 2 s gives -50 per second.
    p.radiusDelta = (minRadius + minRadiusVariance * randomMinusOneToOne() - p.radius) / p.timeToLive;

    // A separate draw from the same range as the flight direction above; this one is the orbit
    // angle of radial emitters.
    p.angle = toRadians(angle + angleVariance * randomMinusOneToOne());
    p.degreesPerSecond = toRadians(rotatePerSecond + rotatePerSecondVariance * randomMinusOneToOne());

    p.radialAcceleration = radialAcceleration;
    p.tangentialAcceleration = tangentialAcceleration;

    // The start size is made positive, but the finish size may be negative; buildQuad then holds
    // the shrinking size at 0.
    p.size = std::fabs(startParticleSize + startParticleSizeVariance * randomMinusOneToOne());
    p.sizeDelta = (finishParticleSize + finishParticleSizeVariance * randomMinusOneToOne() - p.size) / p.timeToLive;

    Color4 start, end;
    start.r = startColor.r + startColorVariance.r * randomMinusOneToOne();
    start.g = startColor.g + startColorVariance.g * randomMinusOneToOne();
    start.b = startColor.b + startColorVariance.b * randomMinusOneToOne();
    start.a = startColor.a + startColorVariance.a * randomMinusOneToOne();
    end.r = finishColor.r + finishColorVariance.r * randomMinusOneToOne();
    end.g = finishColor.g + finishColorVariance.g * randomMinusOneToOne();
    end.b = finishColor.b + finishColorVariance.b * randomMinusOneToOne();
    end.a = finishColor.a + finishColorVariance.a * randomMinusOneToOne();
    p.color = start;
    p.colorDelta = {(end.r - start.r) / p.timeToLive, (end.g - start.g) / p.timeToLive,
                    (end.b - start.b) / p.timeToLive, (end.a - start.a) / p.timeToLive};

    p.rotation = rotationStart + rotationStartVariance * randomMinusOneToOne();
    p.rotationDelta = (rotationEnd + rotationEndVariance * randomMinusOneToOne() - p.rotation) / p.timeToLive;
}

void ParticleEmitter::Update(float dt)
{
    timeAccumulator += dt;
    float bornAt = 0;
    // Time short of a full step is carried over to the next call: 0.02 s runs five steps and
    // leaves about 0.0004 s.
    while (timeAccumulator > kStep) {
        timeAccumulator -= kStep;
        bornAt += kStep;
        if (active && emissionRate != 0) {
            emitCounter += kStep;
            // Seconds between births: 100 particles per second gives 0.01. While the pool is full
            // the counter keeps growing, so freed slots are refilled in the next step.
            const float rate = 1.0f / emissionRate;
            // The bound is maxParticles, not the size of the vector, so the two must agree;
            // SetMaxParticles keeps them equal.
            while (uint32_t(particleCount) < maxParticles && emitCounter > rate) {
                Particle& p = particles[size_t(particleCount)];
                initParticle(p);
                p.emitOffset = bornAt;
                ++particleCount;
                emitCounter -= rate;
            }
            elapsedTime += kStep;
            // Tested after the births, so the step that passes the duration still emits.
            if (duration != -1 && elapsedTime > duration) {
                active = false;
                emitCounter = 0;
                elapsedTime = 0;
            }
        }
        // The last live particle takes a dead one's place and is aged in its turn.
        for (int32_t i = 0; i < particleCount;) {
            Particle& p = particles[size_t(i)];
            p.timeToLive -= kStep;
            if (p.timeToLive > 0) {
                ++i;
                continue;
            }
            // With 5 live and slot 1 dying, slot 4 moves into slot 1 and the index stays put so
            // that it is aged too. This changes the order in which quads are built.
            --particleCount;
            if (i != particleCount)
                p = particles[size_t(particleCount)];
        }
    }

    quadCount = 0;
    for (int32_t i = 0; i < particleCount; ++i)
        buildQuad(particles[size_t(i)], dt, quads[size_t(quadCount++)]);
}

void ParticleEmitter::buildQuad(Particle& p, float dt, Quad& quad) const
{
    // A newborn moves only for the rest of the update after its birth. Carried time can put the
    // birth beyond dt (0.003 s carried plus 0.003 s gives one step of 0.0039 s), so the difference
    // is held at 0.
    const float t = std::max(0.0f, dt - p.emitOffset);
    p.emitOffset = 0;
    if (emitterType == 1) {
        // Radial particles follow the emitter's current position.
        p.angle += p.degreesPerSecond * t;
        p.radius += p.radiusDelta * t;
        // Angle 0 lies to the left: source (100, 50) and radius 20 give (80, -50).
        p.position = {sourcePosition.x - std::cos(p.angle) * p.radius,
                      -sourcePosition.y - std::sin(p.angle) * p.radius};
    } else {
        const Vector2 rel = {p.position.x - p.startPosition.x, p.position.y - p.startPosition.y};
        Vector2 radial;
        // A particle exactly on its start point has no radial direction; the zero vector stays and
        // the division by a zero length is avoided.
        if (rel.x != 0 || rel.y != 0) {
            const float length = std::sqrt(rel.x * rel.x + rel.y * rel.y);
            radial = {rel.x / length, rel.y / length};
        }
        const Vector2 tangential = {-radial.y, radial.x};
        const Vector2 accel = {radial.x * p.radialAcceleration + tangential.x * p.tangentialAcceleration,
                               radial.y * p.radialAcceleration + tangential.y * p.tangentialAcceleration};
        // Velocity changes before position, so the new velocity already counts for this update.
        p.direction.x += (gravity.x + accel.x) * t;
        p.direction.y += (gravity.y + accel.y) * t;
        p.position = {p.startPosition.x + rel.x + p.direction.x * t, p.startPosition.y + rel.y + p.direction.y * t};
    }
    p.color.r += p.colorDelta.r * t;
    p.color.g += p.colorDelta.g * t;
    p.color.b += p.colorDelta.b * t;
    p.color.a += p.colorDelta.a * t;
    p.size = std::max(p.size + p.sizeDelta * t, 0.0f);
    p.rotation += p.rotationDelta * t;

    const float h = p.size / 2;
    const float x = p.position.x, y = p.position.y;
    // The order must match the corners given texture coordinates in SetMaxParticles and the
    // indices in BuildVertices.
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    if (p.rotation == 0) {
        for (int k = 0; k < 4; ++k) {
            quad.corners[k].x = x + kSigns[k][0] * h;
            quad.corners[k].y = y + kSigns[k][1] * h;
        }
    } else {
        const float radians = toRadians(p.rotation);
        const float c = std::cos(radians), s = std::sin(radians);
        for (int k = 0; k < 4; ++k) {
            const float ox = kSigns[k][0] * h, oy = kSigns[k][1] * h;
            // Counter-clockwise with y up: at 90 degrees the offset (-4, -4) becomes (4, -4).
            quad.corners[k].x = ox * c - oy * s + x;
            quad.corners[k].y = ox * s + oy * c + y;
        }
    }

    Color4 color = p.color;
    // Multiplies a copy before clamping, so the particle's own colour keeps following its straight
    // course.
    if (premultipliedColors) {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    quad.color = {clamp01(color.r), clamp01(color.g), clamp01(color.b), clamp01(color.a)};
}

int ParticleEmitter::BuildVertices(double* positions, double* texCoords, uint8_t* colors) const
{
    // Two triangles that share the edge between corners 1 and 2. The caller's buffers need 12
    // doubles for positions, 12 for texture coordinates and 24 colour bytes per quad.
    static const int kOrder[6] = {2, 0, 1, 1, 3, 2};
    for (int32_t q = 0; q < quadCount; ++q) {
        const Quad& quad = quads[size_t(q)];
        // buildQuad has clamped the colour to 0..1, so the product fits a byte; the fraction is
        // cut off, and 0.5 gives 127.
        const uint8_t rgba[4] = {uint8_t(quad.color.r * 255), uint8_t(quad.color.g * 255),
                                 uint8_t(quad.color.b * 255), uint8_t(quad.color.a * 255)};
        for (const int k : kOrder) {
            const Corner& c = quad.corners[k];
            *positions++ = c.x;
            *positions++ = -c.y;
            *texCoords++ = c.u;
            *texCoords++ = c.v;
            for (const uint8_t byte : rgba)
                *colors++ = byte;
        }
    }
    return quadCount * 6;
}

void ParticleEmitter::ReloadTexture()
{
    // Copies of an emitter share this object, so one upload serves them too.
    if (texture)
        texture->Upload();
}
