// The application's entry points into the engine, run on the game thread by the shell:
// start-up, one frame, and the orderly shutdown.
#pragma once

void initApplication();
void startGame();
void doFrame();
void terminateGame();

// Quit at the end of the next frame through terminateGame (the title's escape key, the
// window's close button).
void requestQuit();
