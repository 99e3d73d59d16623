// What the game does when its X server goes away under it (the session ends, the server is
// killed): the X library's own answer ends the process with exit(), whose handlers would tear
// down what the game thread still uses.
#pragma once

// From the start of the video subsystem on: a lost X connection ends the game at once, with a
// line in the log. Other video drivers keep their own answer.
void endOnLostDisplay();
