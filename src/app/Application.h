// The application's entry points into the engine, run on the game thread by the shell:
// start-up, one frame, and the orderly shutdown.
#pragma once

void initApplication();
void startGame();
// One pass of the main loop; true when the frame timer let a frame through.
bool doFrame();
void terminateGame();

// The scene start-up switches to, in place of the first one (test runs name it); an unknown
// name is logged and the first scene starts instead. Set before startGame.
void setStartScene(const char* name);

// The developers' switches (before startGame): the debug and pause keys and the debug console
// (Control-TAB). Off in a player's build.
void setDeveloperKeys(bool on);

// Remote input of developer runs (before startGame; empty texts: none): every local input
// event is also sent to the host and port named, and events sent by another game are taken
// on the address and port named ("0": any free port, which the log names).
void setRemoteInputForwarding(const char* host, const char* port);
void setRemoteInputListening(const char* address, const char* port);

// Test runs: the seed that local matches take in place of the clock (0: none), and a match
// file (TestMatch.h) that sets the players up before the first scene starts. Set before
// startGame.
void setFixedSeed(unsigned seed);
void setTestMatchFile(const char* path);
// Test runs: the computer plays the turns of this device's people (the main settings'
// autoPlay), so that two games can play a network match with no person. Set before startGame.
void setAutoPlay(bool on);
// Online steps the run takes by itself, then quits (see OnlineScript.h).
void setOnlineScript(const char* path);

// Quit at the end of the next frame through terminateGame: the scene manager's request (the
// title's escape key, the window's close button).
void requestQuit();
// Whether the game has asked to quit, by itself or through requestQuit: the frame it draws
// now is its last.
bool isQuitRequested();
