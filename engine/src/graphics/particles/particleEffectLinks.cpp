/*
 * Holds the single table shared by its callers, created empty on first use.
 */
#include "particleEffectLinks.h"

ParticleEffectLinks& particleEffectLinks()
{
    static ParticleEffectLinks links;
    return links;
}
