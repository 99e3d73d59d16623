// Jump jets: an action without a live object that kicks a tank. The tank is nudged three
// pixels the way the action points and thrown that way with a speed from the action's power;
// the tank's own flight takes over from there. Game thread only.
#pragma once

#include "core/containers/nlinked_list.h"

#include <cstdint>

struct lua_State;

struct JUMPJETS_STRUCT {
    JUMPJETS_STRUCT* next;
    JUMPJETS_STRUCT* prev;
    char name[50];
    bool soundEffectFlag;
    int32_t soundEffectHandle;
};

nlinked_list<JUMPJETS_STRUCT>& jumpJetsRecords();

const char* loadJumpJetsConfig(const char* text, const char* name);
// Kicks tank number tank; a number that names no tank does nothing.
void ApplyJumpJets(int32_t tank, const JUMPJETS_STRUCT* record, double angle, double power);

// Hands the action to the weapon scripting and the game (kind 14, "JUMPJETS:").
void installJumpJets();
