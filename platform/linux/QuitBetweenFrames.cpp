/*
 * Holds a quit back until a picture has followed it, measuring from counts latched on the first
 * pass that sees it.
 */
#include "QuitBetweenFrames.h"

#include "ShellSignals.h"

bool QuitBetweenFrames::Asked() const
{
    return asked || quitSignalled();
}

bool QuitBetweenFrames::BeforePass(uint64_t framesRun, uint64_t framesPresented, bool keepsPicture)
{
    if (!Asked())
        return false;
    if (!seen) {
        seen = true;
        framesAtQuit = framesRun;
        presentedAtQuit = framesPresented;
    }
    // With framesAtQuit at 100, the wait runs out when framesRun reaches 131.
    if ((!keepsPicture || framesPresented > presentedAtQuit || framesRun - framesAtQuit > kMostFrames) && requestQuit)
        requestQuit();
    return keepsPicture;
}
