// The engine's tool windows beyond the common services' own: their registration, the state the
// tools keep for the whole process, the hooks through which the common services reach them
// every frame, after a graphics reset and at quit, and the cascade of first window positions
// that every tool window of the engine and of the game takes its place from.
#pragma once

struct DBToolWindowPos {
    float x, y;
};

// (10, 10), (20, 20) ... (100, 100), then (10, 10) again; each call takes the next.
DBToolWindowPos getNextDBToolWindowPos();

// Once, by the common start-up, in every mode.
void registerCommonDBTools();
// Every frame: advances the particle editor's emitter unless it is paused.
void updateCommonDBTools(double delta);
// After the display was rebuilt: the tools' textures are made again.
void restoreCommonDBToolsGraphics();
void terminateCommonDBTools();
