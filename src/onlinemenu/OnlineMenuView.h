// The two bases of the online menu's views: the match screens talk to the online menu scene
// itself, the account screens only through its controller interface. The scene constructs a
// view, calls Init with itself, then puts it on its stack; Terminate may come twice (when
// the view leaves the stack and again before it is deleted).
#pragma once

#include "scene/KVView.h"

class OnlineAccountController;
class OnlineMenu;

class OnlineMenuView : public KVView {
public:
    virtual void Init(OnlineMenu* menu) = 0;
};

class OnlineAccountView : public KVView {
public:
    virtual void Init(OnlineAccountController* controller) = 0;
};
