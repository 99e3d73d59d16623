// The desktop's own box for a message or a question: SDL's message box on the window. Return
// answers the first button, Escape and the box's close button its cancel.
#pragma once

#include "platform/cp_box.h"

#include <SDL.h>

// The buttons SDL shows for the box, each numbered as the box numbers it, with Return's default
// on the first and Escape's on the cancel; their count.
int sdlBoxButtons(const CP_BOX& box, SDL_MessageBoxButtonData buttons[3]);
// The answer from what SDL_ShowMessageBox gave (its status and the id it wrote): the button
// pressed, the cancel for a box closed without one, 0 for a box that could not be shown.
int sdlBoxAnswer(const CP_BOX& box, int status, int pressed);
// UI thread: shows the box on the window and waits for its answer (0 when it could not show).
int presentSdlBox(SDL_Window* window, const CP_BOX& box);
