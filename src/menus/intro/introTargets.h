// The intro's two screen-sized render targets: A holds the globe with its bars and the waving
// "presents" line, which the intro mirrors at the bottom; B holds the "presents" line before it
// waves. The intro makes them when it starts, a resize or a graphics reset makes them again
// while they exist, and the intro frees them when it ends.
#pragma once

class RenderTarget;

enum IntroTarget { INTRO_TARGET_A = 0, INTRO_TARGET_B = 1 };

RenderTarget& getIntroRenderTarget(int which);
// Both at the screen's size.
void createIntroRenderTargets();
// New textures after a graphics reset, and the screen's new size after a resize; only for
// targets that exist.
void rebuildIntroRenderTargets();
void resizeIntroRenderTargets();
void freeIntroRenderTargets();
