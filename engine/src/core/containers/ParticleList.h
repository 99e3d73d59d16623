// A pooled list of particles: records live in one array, live ones are chained in order of
// addition, and free slots are reused through a stack of indexes. The list grows by a fixed
// step the moment its last free slot is taken, so a slot is always free for the next Add.
#pragma once

#include <cstdint>

class Image;

struct Particle {
    int32_t next;
    int32_t prev;
    double x, y, vx, vy;
    int32_t r, g, b, a;
    Image* image;
    int64_t delFlag;
};

class ParticleList {
public:
    ParticleList() = default;
    ParticleList(const ParticleList&) = delete;
    ParticleList& operator=(const ParticleList&) = delete;
    ~ParticleList() { Free(); }

    // size particles up front, grow more each time the list fills; rate sets the fade speed.
    void Init(int32_t size, int32_t grow, int64_t reserved, Image* mask, bool maskDeleteFlag, double gravity,
              double rate);
    // Appends a live particle and answers its index; -1 when the list has no free slot (not
    // set up, or set up with nothing to grow by).
    int32_t Add(int r, int g, int b, int a, Image* image, double x, double y, double vx, double vy);
    bool Empty() const { return !particles || m_first == -1; }
    // Zeroes the list without freeing; Init must run again before use.
    void Reset();
    void Free();

    uint8_t logFlag = 0;
    int32_t m_size = 0;
    int32_t m_grow = 0;
    Particle* particles = nullptr;
    int32_t m_first = 0;
    int32_t m_last = 0;
    int32_t m_emptyCount = 0;
    int32_t* freeStack = nullptr;
    int64_t reserved = 0;
    double m_fadeSpeed = 0;
    double m_fadeAccumulator = 0;
    Image* mask = nullptr;
    uint8_t m_maskDeleteFlag = 0;
    double m_gravity = 0;
    int64_t reserved2 = 0;

private:
    void grow();
};
