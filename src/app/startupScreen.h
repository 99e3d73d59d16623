// The start-up screen of this game: the bumper picture for the screen's height, a first-start
// variant while the sprite caches are made again, and the progress of start-up's steps.
#pragma once

// Four bands of screen heights, each with its picture ("bumper_640.png") and the picture of
// the first start of a build ("bumper_first_640.png").
const char* bumperFileFor(int screenHeight, bool firstStart);

// Loads the picture with the progress bar along the bottom of the safe area, and shows it.
void showStartupScreen(bool firstStart);
// Shows the progress (0..100) of the steps done; 100 ends the screen and frees its picture. A size
// the window took meanwhile (queued for the first frame) is the screen's from then on.
void showStartupProgress(int progress);
