/*
 * Shows a box through SDL's message box and translates the result into the box's own button
 * numbers, with 0 for a failed call. presentSdlBox has sdlBoxButtons fill the array, waits in
 * SDL_ShowMessageBox, then lets sdlBoxAnswer interpret the status and the pressed id.
 */
#include "SdlBox.h"

#include "platform/cp_log.h"

int sdlBoxButtons(const CP_BOX& box, SDL_MessageBoxButtonData buttons[3])
{
    const int cancel = cp_boxCancelButton(box);
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        // Empty slots are skipped, but ids keep the slot's number: with the first and third
        // filled, count ends at 2 and the ids are 1 and 3.
        if (!box.buttons[i])
            continue;
        Uint32 flags = 0;
        if (count == 0)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == cancel)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[count++] = {flags, i + 1, box.buttons[i]};
    }
    return count;
}

int sdlBoxAnswer(const CP_BOX& box, int status, int pressed)
{
    if (status != 0)
        return 0;
    if (pressed >= 1 && pressed <= 3 && box.buttons[pressed - 1])
        return pressed;
    // Closed by its window's close button (SDL gives -1): the player left the question unanswered.
    return cp_boxCancelButton(box);
}

int presentSdlBox(SDL_Window* window, const CP_BOX& box)
{
    SDL_MessageBoxButtonData buttons[3];
    const int count = sdlBoxButtons(box, buttons);
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, window, box.title, box.text, count, buttons, nullptr};
    int pressed = -1;
    const int status = SDL_ShowMessageBox(&data, &pressed);
    const int answer = sdlBoxAnswer(box, status, pressed);
    if (answer == 0)
        cp_log("Box \"%s\" could not be shown by the desktop (%s); the game draws it: %s\n", box.title ? box.title : "",
               SDL_GetError(), box.text ? box.text : "");
    return answer;
}
