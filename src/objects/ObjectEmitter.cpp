/*
 * Holds a plain pointer to an emitter that the game's list may drop by itself. Each use therefore
 * asks the list first, and an emitter that is gone turns the call into a no-op.
 */
#include "ObjectEmitter.h"

#include "game/effects/gameEffects.h"
#include "graphics/particles/SGEmitterInstance.h"
#include "graphics/particles/SGEmitterList.h"

void ObjectEmitter::Start(const char* name, int32_t type, double x, double y, double lifetime)
{
    instance = startGameEmitter(name, type, x, y, lifetime);
}

bool ObjectEmitter::Alive() const
{
    // The pointer is only looked up, not followed, so a stale one does no harm here.
    return instance && getGameEmitterList().Contains(instance);
}

void ObjectEmitter::MoveTo(double x, double y)
{
    if (!Alive())
        return;
    instance->x = x;
    instance->y = y;
}

void ObjectEmitter::Aim(const EmitterAim& aim, double facing)
{
    if (!Alive())
        return;
    if (aim.pivotFlag)
        getGameEmitterList().SetPivotAngle(instance, aim.pivotNode, facing + aim.pivotOffset);
    if (aim.sprayFlag)
        getGameEmitterList().SetSprayAngle(instance, aim.sprayNode, facing + aim.sprayOffset);
}

void ObjectEmitter::Remove()
{
    if (Alive())
        getGameEmitterList().Remove(instance);
    instance = nullptr;
}
