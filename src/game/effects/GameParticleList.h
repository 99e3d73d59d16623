// A particle list of the match: the pooled storage of the engine with the game's stepping,
// drawing, clearing and diagnostic dump. Every other fixed step the list moves its particles
// in a straight line (under gravity when it has one), fades them and drops the faded ones,
// and, when asked, those that entered solid terrain; drawn as points or small images, hidden
// inside the terrain when the list has a mask.
#pragma once

#include "core/containers/ParticleList.h"
#include "core/math/rects.h"
#include "graphics/raster/ClipRect.h"

#include <cstdint>

class ViewScroller;

class GameParticleList : public ParticleList {
public:
    void SetLogFlag(bool on) { logFlag = on ? 1 : 0; }
    // One fixed step of the game. Odd calls only keep their step; even calls work with both.
    void Do(double step);
    // Terrain positions less dx and dy reach the screen through the game view's scroller.
    void Draw(const ViewScroller& scroller, const ClipRect& clip, int dx, int dy) const;
    // Terrain positions less dx and dy are screen positions.
    void DrawAt(const ClipRect& clip, int dx, int dy) const;
    // The list's state and chain through the log, when the log flag is set.
    void OutputParticleLog() const;

    int32_t stepCounter = 0;
    double heldStep = 0;

private:
    using ScreenMap = IntPoint (*)(const void* context, int x, int y);
    void draw(const ClipRect& clip, int dx, int dy, const void* context, ScreenMap map) const;
    void fade();
    void removeParticle(int32_t slot);
    bool hiddenByMask(const Particle& p) const;
};

// Empties the list; the next particle added takes slot 0.
void clearParticleLists(GameParticleList& list);
