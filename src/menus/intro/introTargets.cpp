/*
 * Both targets live in one static array, and a width above zero marks a target as created, which
 * is how rebuilding and resizing pass over targets not in use.
 */
#include "introTargets.h"

#include "graphics/gles/RenderTarget.h"
#include "platform/display/cp_screen.h"

namespace {

RenderTarget g_targets[2];

} // namespace

RenderTarget& getIntroRenderTarget(int which)
{
    // Any value other than INTRO_TARGET_B selects A, so the index stays inside the array.
    return g_targets[which == INTRO_TARGET_B ? 1 : 0];
}

void createIntroRenderTargets()
{
    for (RenderTarget& target : g_targets)
        target.Create(cp_getScreenWidth(), cp_getScreenHeight());
}

void rebuildIntroRenderTargets()
{
    for (RenderTarget& target : g_targets)
        if (target.GetWidth() > 0)
            target.Rebuild();
}

void resizeIntroRenderTargets()
{
    for (RenderTarget& target : g_targets)
        if (target.GetWidth() > 0)
            target.Create(cp_getScreenWidth(), cp_getScreenHeight());
}

void freeIntroRenderTargets()
{
    for (RenderTarget& target : g_targets)
        target.Free();
}
