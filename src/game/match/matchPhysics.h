// The constants of the match's motion that the tanks, the computer player and the weapon
// objects share. Their values and types are part of every shot's result: changing one changes
// the match's state hashes.
#pragma once

// The length of one fixed step of the match, in seconds.
constexpr double GAME_STEP = 0.004;

// Pi as the match's arithmetic takes it, short of the exact value; angles, arcs and aims all
// round with it.
constexpr double PI = 3.1415927;

// Downward acceleration of whatever falls or flies.
constexpr double GRAVITY = 5.4;

// How strongly the wind pushes a flying bullet or a flame.
constexpr double WIND_FACTOR = 0.02;
