/*
 * Hands out particle slots by index from a stack of free ones and links each new particle behind
 * the last. Init builds both arrays, Add pops a slot and calls grow when that was the last one,
 * and Free releases the arrays before Reset forgets the pointers to them.
 */
#include "ParticleList.h"

#include <cstdlib>
#include <cstring>

void ParticleList::Init(int32_t size, int32_t growBy, int64_t reservedValue, Image* maskImage,
                        bool maskDeleteFlag, double gravity, double rate)
{
    Free();
    m_size = size > 0 ? size : 0;
    m_grow = growBy;
    // The extra element keeps the request above zero bytes for an empty list, so null means only
    // failure.
    particles = static_cast<Particle*>(std::calloc(size_t(m_size) + 1, sizeof(Particle)));
    freeStack = static_cast<int32_t*>(std::calloc(size_t(m_size) + 1, sizeof(int32_t)));
    // Without its memory the list holds nothing and takes nothing (Add answers -1).
    if (!particles || !freeStack) {
        std::free(particles);
        std::free(freeStack);
        particles = nullptr;
        freeStack = nullptr;
        m_size = m_grow = 0;
    }
    m_first = m_last = -1;
    m_emptyCount = m_size - 1;
    // Descending order puts slot 0 on top: a size of 3 stacks 2, 1, 0, and Add pops from the end.
    for (int32_t i = 0; i < m_size; ++i)
        freeStack[i] = m_size - 1 - i;
    // Works out to 1 / rate: a rate of 50 gives 0.02.
    m_fadeSpeed = (1000.0 / rate) / 1000.0;
    m_fadeAccumulator = 0;
    reserved = reservedValue;
    mask = maskImage;
    m_maskDeleteFlag = maskDeleteFlag ? 1 : 0;
    m_gravity = gravity;
}

int32_t ParticleList::Add(int r, int g, int b, int a, Image* image, double x, double y, double vx, double vy)
{
    if (!freeStack || m_emptyCount < 0)
        return -1;
    const int32_t index = freeStack[m_emptyCount];
    freeStack[m_emptyCount] = -1;
    if (m_last == -1)
        m_first = index;
    else
        particles[m_last].next = index;
    particles[index] = Particle{-1, m_last, x, y, vx, vy, r, g, b, a, image, 0};
    m_last = index;
    const bool tookLastSlot = m_emptyCount == 0;
    --m_emptyCount;
    if (tookLastSlot && m_grow > 0)
        grow();
    return index;
}

// Runs only once the stack is empty, so the old stack need not be copied. Live particles keep
// their indexes, and so their links, but pointers into the old array become invalid. Growing 4
// slots by 2 stacks 5, 4, so slot 4 is taken next.
void ParticleList::grow()
{
    const int32_t newSize = m_size + m_grow;
    auto* newParticles = static_cast<Particle*>(std::calloc(size_t(newSize), sizeof(Particle)));
    auto* newStack = static_cast<int32_t*>(std::calloc(size_t(newSize), sizeof(int32_t)));
    // Without the memory to grow, the full list stays as it is and takes nothing more.
    if (!newParticles || !newStack) {
        std::free(newParticles);
        std::free(newStack);
        m_grow = 0;
        return;
    }
    std::memcpy(newParticles, particles, size_t(m_size) * sizeof(Particle));
    for (int32_t i = 0; i < m_grow; ++i)
        newStack[i] = newSize - 1 - i;
    std::free(particles);
    std::free(freeStack);
    particles = newParticles;
    freeStack = newStack;
    m_size = newSize;
    m_emptyCount = m_grow - 1;
}

void ParticleList::Reset()
{
    logFlag = 0;
    m_size = 0;
    m_grow = 0;
    particles = nullptr;
    m_first = 0;
    m_last = 0;
    m_emptyCount = 0;
    freeStack = nullptr;
    m_fadeSpeed = 0;
    m_fadeAccumulator = 0;
    mask = nullptr;
    reserved2 = 0;
}

void ParticleList::Free()
{
    std::free(particles);
    std::free(freeStack);
    Reset();
}
