// The shop's one-time tip box: a darkened screen with a box of an icon, a title, three lines,
// a "Hide tip" check box and an OK button. A tip whose preference key says it was hidden for
// good is never shown; the choice is saved as soon as OK confirms it. Game thread only.
#pragma once

#include "scene/ViewButton.h"

#include <array>
#include <string>

class Image;

class ShopTip {
public:
    // The placeholder tip, hidden; reads nothing but the placeholder's key.
    void Reset();
    // The tip of a match against a random opponent: both sides pick with Quick Pick.
    void ShowAutoMatchTip();
    bool IsShown() const { return shown; }
    // The two buttons' input. True in the frame in which OK closed the box.
    bool Update();
    void Draw() const;

private:
    // The box's content and the preference key that hides it for good.
    void Fill(const char* iconName, const char* titleText, const std::array<const char*, 3>& texts,
              const char* preferenceKey);
    void Show();
    void SetHide(bool hide);

    bool shown = false;
    Image* icon = nullptr;
    std::string title;
    std::string lines[3];
    std::string key;
    bool hide = false;
    ViewButton okButton;
    ViewButton hideButton;
};
