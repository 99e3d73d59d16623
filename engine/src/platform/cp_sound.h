// The switches of the shared sound player: sound effects and music on or off. They live in
// memory only; the engine settings store restores them at start-up.
#pragma once

void cp_setWaveFlag(bool flag);
bool cp_getWaveFlag();
void cp_setMusicFlag(bool flag);
bool cp_getMusicFlag();
