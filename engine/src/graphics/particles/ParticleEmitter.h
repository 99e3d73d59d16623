// A two-dimensional particle system read from and written to particleEmitterConfig files:
// gravity emitters fly their particles from a start point under gravity plus radial and
// tangential acceleration, radial emitters circle the emitter on a shrinking or growing
// radius. Particles are born and die in fixed steps of 1/255 s and move once per update by
// the update's own time.
//
// The emitter never draws: its user builds the vertices, selects the blend state and hands
// the triangles to cp_3d_drawTrianglesColored. Internally y points up (every y kept is the
// negated drawing y); the source position and the vertices are drawing coordinates, y down.
// Angles in the file are degrees from +x towards +y of the y-up system.
//
// Random draws come from the C library's rand(), which the emitter never seeds.
#pragma once

#include "platform/display/PixelFormat.h"

#include <boost/property_tree/ptree_fwd.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParticleEmitter {
public:
    struct Vector2 {
        float x = 0, y = 0;
    };
    struct Color4 {
        float r = 0, g = 0, b = 0, a = 0;
    };

    // Positions in the y-up system.
    struct Particle {
        Vector2 position;
        Vector2 direction; // pixels per second
        Vector2 startPosition;
        Color4 color; // not clamped
        Color4 colorDelta;
        float rotation = 0, rotationDelta = 0; // degrees, per second
        float radialAcceleration = 0, tangentialAcceleration = 0;
        float radius = 0, radiusDelta = 0;            // radial emitters
        float angle = 0, degreesPerSecond = 0;        // radial emitters, in radians
        float size = 0, sizeDelta = 0;
        float timeToLive = 0;
        float emitOffset = 0; // when in the current update it was born
    };

    struct Corner {
        float x = 0, y = 0, u = 0, v = 0;
    };
    // Corners 0 lower-left, 1 lower-right, 2 upper-left, 3 upper-right (y up).
    struct Quad {
        Corner corners[4];
        Color4 color;
    };

    // The particle texture, shared by an emitter and its copies. It keeps the encoded file
    // (for saving) and the decoded pixels (for uploading again after the display is rebuilt).
    class Texture2D {
    public:
        // Decodes the image file, premultiplies it and uploads it. An image that cannot be
        // decoded leaves a texture without pixels or index.
        Texture2D(const uint8_t* bytes, size_t count);
        ~Texture2D();
        Texture2D(const Texture2D&) = delete;
        Texture2D& operator=(const Texture2D&) = delete;

        void Upload();

        std::vector<uint8_t> pixels; // 32 bits per pixel, in `format`
        std::vector<uint8_t> fileBytes;
        int32_t width = 0, height = 0;
        int32_t textureIndex = -1;
        int32_t textureWidth = 0, textureHeight = 0; // powers of two, at least 2
        float uMax = 0, vMax = 0;
        bool loaded = false;
        PixelFormat format{};
    };

    // A pool larger than this is refused by SetMaxParticles: every running copy of an emitter
    // holds pools of its own.
    static constexpr uint32_t kMaxPoolSize = 65536;
    // The largest picture a particle texture may be, per side.
    static constexpr int32_t kMaxTextureSide = 4096;
    // The fixed step of births and deaths: 1/255 s as a float.
    static constexpr float kStep = 1.0f / 255.0f;

    ParticleEmitter();
    explicit ParticleEmitter(const char* path);

    void Reset();
    // Reads and applies a configuration file. False, with a log line, when it cannot be read
    // or is not a complete configuration; the emitter then keeps its previous configuration
    // (only the remembered file name and directory change).
    bool LoadFromFile(const char* path);
    // Applies a parsed document: the texture, every element, the blend state and the
    // emission rate. False, changing nothing, when the root, a required element or an
    // attribute of a present element is missing or a number does not read.
    bool ParseConfig(const boost::property_tree::ptree& document);
    void SetBlendFunc(int32_t source, int32_t destination);
    void SetMaxParticles(uint32_t count);
    void Start();
    void Stop();
    void Update(float dt);
    // Six vertices per quad built by the last update: positions and texture coordinates as
    // pairs of doubles, colours as four bytes. Answers the vertex count.
    int BuildVertices(double* positions, double* texCoords, uint8_t* colors) const;
    // Uploads the kept texture pixels again, after the display was re-created.
    void ReloadTexture();
    std::string WriteConfig(const char* path, bool separateTexture) const;
    bool SaveToFile(const char* path, bool separateTexture);

    // Configuration and state; the names of the configuration fields are the file's elements.
    Vector2 sourcePosition; // drawing pixels, y down
    int32_t particleCount = 0;
    bool active = false;
    float duration = 0; // -1 emits for ever
    float emitCounter = 0;
    float elapsedTime = 0;
    int32_t emitterType = 0; // 1 radial, anything else gravity
    std::shared_ptr<Texture2D> texture;
    Vector2 sourcePositionVariance;
    float angle = 0, angleVariance = 0;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    // Kept and saved with the configuration; the particles do not vary their accelerations.
    float radialAccelVariance = 0, tangentialAccelVariance = 0;
    Vector2 gravity; // y up
    float particleLifeSpan = 0, particleLifespanVariance = 0;
    Color4 startColor, startColorVariance, finishColor, finishColorVariance;
    float startParticleSize = 0, startParticleSizeVariance = 0;
    float finishParticleSize = 0, finishParticleSizeVariance = 0;
    uint32_t maxParticles = 0;
    float emissionRate = 0; // particles per second
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    int32_t blendFuncSource = 0, blendFuncDestination = 0; // as in the file
    int32_t blendSource = 1, blendDestination = 1, blendEquation = 3; // for cp_3d_setBlendFunc
    bool premultipliedColors = false;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    int32_t quadCount = 0;
    double timeAccumulator = 0;
    std::vector<Particle> particles;
    std::vector<Quad> quads;
    std::string fileName;
    std::string directory;

private:
    bool readElements(const boost::property_tree::ptree& root, std::string* why);
    void loadTexture(const boost::property_tree::ptree& root);
    void initParticle(Particle& p) const;
    void buildQuad(Particle& p, float dt, Quad& quad) const;
};
