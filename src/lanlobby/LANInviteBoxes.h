// The two boxes the lobby shows over its player list: the invitation this device sent, while
// it waits for the answer, and an invitation received (one at a time). Neither covers the
// screen.
#pragma once

#include "scene/KVView.h"
#include "scene/ViewButton.h"

#include <functional>
#include <memory>
#include <string>

class Image;
class LocalMatch;
struct MatchUpdate;

class LANInviteReceivedBox : public KVView {
public:
    LANInviteReceivedBox();
    void Terminate() override {}
    void Draw() override;
    void Update(double dt) override;
    bool IsOpaque() const override { return false; }
    // A newer copy of the same invitation replaces the box's match.
    void onMatchUpdate(const std::shared_ptr<MatchUpdate>& update);

    std::function<void()> acceptAction;
    std::function<void()> rejectAction;
    int boxNumber = 0;
    std::shared_ptr<LocalMatch> match;

private:
    Image* picture = nullptr;
    ViewButton acceptButton;
    ViewButton rejectButton;
};

class LANInviteSendingBox : public KVView {
public:
    LANInviteSendingBox();
    void Terminate() override {}
    void Draw() override;
    void Update(double dt) override;
    bool IsOpaque() const override { return false; }
    // Only a copy of the box's own match replaces it.
    void onMatchUpdate(const std::shared_ptr<MatchUpdate>& update);

    std::function<void()> cancelAction;
    std::string invitedName;
    std::shared_ptr<LocalMatch> match;

private:
    Image* picture = nullptr;
    ViewButton cancelButton;
};
