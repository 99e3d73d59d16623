/*
 * Moves, fades, removes and draws particles held in a fixed pool. Live particles form a chain of
 * slot indices from m_first to m_last, where -1 ends it, and freed slots go onto a stack for
 * reuse. Do advances the chain at every second call: it fades first, then moves, then removes what
 * the mask forbids. Drawing walks the same chain without changing it. clearParticleLists must have
 * set up the chain and the stack before any of this runs.
 */
#include "GameParticleList.h"

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "scene/ViewScroller.h"
#include "platform/cp_assert.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Truncated toward zero, held inside the int range so a runaway particle stays comparable.
int truncated(double v)
{
    // Written as a negated comparison so that NaN also ends here, since converting NaN to int is
    // undefined.
    if (!(v > double(INT_MIN)))
        return INT_MIN;
    if (!(v < double(INT_MAX)))
        return INT_MAX;
    return int(v);
}

bool insideMask(const Image& mask, int px, int py)
{
    return px >= 0 && py >= 0 && px < mask.width && py < mask.height;
}

uint8_t maskByte(const Image& mask, int px, int py)
{
    // Rows are pitch bytes apart, one byte to a pixel. Callers check insideMask first, as nothing
    // is checked here.
    return mask.pixels[size_t(py) * size_t(mask.pitch) + size_t(px)];
}

void logParticle(int count, int32_t slot, const Particle& p)
{
    cp_log("%d: index=%d next=%d prev=%d x=%d y=%d vx=%d vy=%d r=%d g=%d b=%d a=%d image=%ld delFlag=%d\n", count,
           slot, p.next, p.prev, truncated(p.x), truncated(p.y), truncated(p.vx), truncated(p.vy), p.r, p.g, p.b,
           p.a, long(reinterpret_cast<intptr_t>(p.image)), int(p.delFlag));
}

} // namespace

void GameParticleList::Do(double step)
{
    ++stepCounter;
    // Odd calls only store their step; the even call that follows advances by both. Steps of 0.01
    // and 0.02 move the particles once by 0.03, so no time is lost while the chain is walked half
    // as often.
    if (stepCounter % 2 != 0) {
        heldStep = step;
        return;
    }
    const double t = heldStep + step;

    m_fadeAccumulator += t;
    fade();

    for (int32_t i = m_first; i != -1; i = particles[i].next) {
        Particle& p = particles[i];
        // Speed changes before position, so the new speed already counts: with gravity 100, t 0.1
        // and vy 0, vy becomes 10 and y grows by 1.
        if (m_gravity != 0)
            p.vy += t * m_gravity;
        p.x += t * p.vx;
        p.y += t * p.vy;
    }

    if (!m_maskDeleteFlag || !mask)
        return;
    for (int32_t i = m_first; i != -1;) {
        const Particle& p = particles[i];
        // Read before a possible removal, so the walk does not depend on a slot that has gone back
        // to the free stack.
        const int32_t next = p.next;
        const int px = truncated(p.x), py = truncated(p.y);
        // Leaving the mask's area removes a particle just as touching a nonzero mask byte does.
        // The bounds test comes first because it guards the read.
        if (!insideMask(*mask, px, py) || maskByte(*mask, px, py) != 0)
            removeParticle(i);
        i = next;
    }
}

// Whole fade ticks of the accumulated time: each takes one unit of opacity from every
// particle and drops those that were at 41 or less.
void GameParticleList::fade()
{
    // A fade speed of zero or less turns fading off. It is the time between ticks, so a larger
    // value fades more slowly.
    if (!(m_fadeSpeed > 0) || !(m_fadeAccumulator > m_fadeSpeed))
        return;
    // With no particles the due ticks are still used up, so that particles added later do not pay
    // for time before they existed.
    if (m_first == -1) {
        while (m_fadeAccumulator > m_fadeSpeed)
            m_fadeAccumulator -= m_fadeSpeed;
        return;
    }
    do {
        // Speed 0.5 with 1.25 accumulated makes two ticks and leaves 0.25 for the next call.
        m_fadeAccumulator -= m_fadeSpeed;
        for (int32_t i = m_first; i != -1;) {
            Particle& p = particles[i];
            const int32_t next = p.next;
            // The value before the tick decides: a particle at 42 survives as 41, and the next
            // tick removes it.
            const int32_t before = p.a;
            p.a -= 1;
            if (before <= 41)
                removeParticle(i);
            i = next;
        }
    } while (m_fadeAccumulator > m_fadeSpeed);
}

void GameParticleList::removeParticle(int32_t slot)
{
    Particle& p = particles[slot];
    if (p.delFlag) {
        if (logFlag)
            cp_log("[ERROR] Attempting to delete a particle that has already been deleted\n");
        OutputParticleLog();
        CP_ASSERT(!"a particle was removed twice: the chain is broken");
    }
    p.delFlag = 1;
    // A missing neighbour means the slot was at that end of the chain, so m_first or m_last moves
    // instead. Removing the only particle sets both to -1.
    if (p.prev != -1)
        particles[p.prev].next = p.next;
    else
        m_first = p.next;
    if (p.next != -1)
        particles[p.next].prev = p.prev;
    else
        m_last = p.prev;
    // m_emptyCount is the index of the stack's top entry, one less than the number of free slots,
    // so it is raised before the slot is stored.
    ++m_emptyCount;
    freeStack[m_emptyCount] = slot;
}

bool GameParticleList::hiddenByMask(const Particle& p) const
{
    // When the mask deletes particles, Do has that task and nothing is hidden here. Otherwise a
    // covered particle stays alive and shows again once it leaves the covered area.
    if (!mask || m_maskDeleteFlag)
        return false;
    const int px = truncated(p.x), py = truncated(p.y);
    return !insideMask(*mask, px, py) || maskByte(*mask, px, py) != 0;
}

void GameParticleList::Draw(const ViewScroller& scroller, const ClipRect& clip, int dx, int dy) const
{
    // The lambda captures nothing, so the scroller reaches it through the context pointer.
    draw(clip, dx, dy, &scroller, [](const void* context, int x, int y) {
        const auto& view = *static_cast<const ViewScroller*>(context);
        return IntPoint{view.ContentToScreenX(x), view.ContentToScreenY(y)};
    });
}

void GameParticleList::DrawAt(const ClipRect& clip, int dx, int dy) const
{
    draw(clip, dx, dy, nullptr, [](const void*, int x, int y) { return IntPoint{x, y}; });
}

void GameParticleList::draw(const ClipRect& clip, int dx, int dy, const void* context, ScreenMap map) const
{
    cp_3d_enableClipping(true);
    cp_3d_setClipRect(clip.x1, clip.y1, clip.x2, clip.y2);
    // Kept so that the caller's filter can be put back at the end. Clipping is not saved: it is
    // off afterwards, whatever it was before.
    const int filter = cp_3d_getTextureFilter();
    cp_3d_setTextureFilter(1);
    cp_3d_beginPixelBatch();
    // Images go through their sheet's batch, which starts again whenever the page changes.
    SpriteSheet* batchSheet = nullptr;
    for (int32_t i = m_first; i != -1; i = particles[i].next) {
        const Particle& p = particles[i];
        if (hiddenByMask(p))
            continue;
        // The offset is subtracted in content coordinates, before the map turns the point into a
        // screen position.
        const IntPoint at = map(context, truncated(p.x) - dx, truncated(p.y) - dy);
        const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0, a = p.a / 255.0;
        if (!p.image) {
            cp_3d_batchPixel(at.x, at.y, r, g, b, a);
            continue;
        }
        // Particles with images from sheets A, A, B end A's batch once, when B comes up. A
        // particle without an image leaves the open batch as it is.
        if (p.image->sheet != batchSheet) {
            if (batchSheet)
                batchSheet->EndBatch();
            batchSheet = p.image->sheet;
        }
        p.image->BatchDraw(at.x, at.y, r, g, b, a);
    }
    // The loop ends a batch only when the sheet changes, so the last one is still open here. It
    // stays null when no particle had an image.
    if (batchSheet)
        batchSheet->EndBatch();
    cp_3d_endPixelBatch();
    cp_3d_enableClipping(false);
    cp_3d_setTextureFilter(filter);
}

void GameParticleList::OutputParticleLog() const
{
    if (!logFlag)
        return;
    cp_log("---- OutputParticleLog ---- t:%d\n", int(cp_getMilliseconds()));
    cp_log("m_size=%d\n", m_size);
    cp_log("m_grow=%d\n", m_grow);
    cp_log("m_first=%d\n", m_first);
    cp_log("m_last=%d\n", m_last);
    cp_log("m_emptyCount=%d\n", m_emptyCount);
    cp_log("m_fadeSpeed=%f\n", m_fadeSpeed);
    cp_log("m_fadeAccumulator=%f\n", m_fadeAccumulator);
    cp_log("m_maskDeleteFlag=%d\n", int(m_maskDeleteFlag));
    cp_log("m_gravity=%d\n", truncated(m_gravity));
    cp_log("**** Array List ****\n");
    // A broken chain may be circular: the walk gives up after twice the pool.
    int count = 0;
    // The bounds test also stops at a damaged link, so the log never reads outside the pool.
    for (int32_t i = m_first; i >= 0 && i < m_size; i = particles[i].next, ++count) {
        logParticle(count, i, particles[i]);
        if (count >= 2 * m_size) {
            cp_log("ERROR: OutputParticleLog is infinite looping.  count=%d m_size=%d.  Breaking out of loop!", count + 1,
                   m_size);
            break;
        }
    }
    cp_log("**** Empty List **** (not terribly useful)\n");
    for (int32_t j = 0; j < m_emptyCount; ++j) {
        const int32_t slot = freeStack[j];
        if (slot >= 0 && slot < m_size)
            logParticle(j, slot, particles[slot]);
    }
    cp_log("[end]---- OutputParticleLog ----\n");
}

void clearParticleLists(GameParticleList& list)
{
    list.m_first = list.m_last = -1;
    // Every slot is free, so the top index is m_size - 1; an empty pool gives -1.
    list.m_emptyCount = list.m_size - 1;
    if (list.m_size <= 0)
        return;
    // Clears delFlag in every slot. The links become 0 rather than -1, which does no harm because
    // m_first already marks the chain as empty.
    std::memset(static_cast<void*>(list.particles), 0, size_t(list.m_size) * sizeof(Particle));
    // Filled in descending order so that slot 0 ends up on top: a pool of 4 holds 3, 2, 1, 0.
    for (int32_t i = 0; i < list.m_size; ++i)
        list.freeStack[i] = list.m_size - 1 - i;
}
