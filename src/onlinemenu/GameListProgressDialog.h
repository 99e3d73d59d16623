// The small "Please wait." box the online menu puts over the game list while it waits for an
// answer the player must not act around (the acceptance of an invitation). Its cancel button
// goes back to the list; an answer that comes later is no longer taken for this box.
#pragma once

#include "OnlineMenuView.h"

#include "scene/ViewButton.h"

#include <string>

class GameListProgressDialog : public OnlineMenuView {
public:
    explicit GameListProgressDialog(std::string message) : message(std::move(message)) {}

    void Init(OnlineMenu* menu) override;
    void Terminate() override {}
    void Draw() override;
    void Update(double dt) override;
    bool IsOpaque() const override { return false; }

    const std::string& GetMessage() const { return message; }

private:
    OnlineMenu* menu = nullptr;
    std::string message;
    int left = 230, top = 170, right = 570, bottom = 330;
    ViewButton cancelButton;
};
