// The base of the lobby's own views: they are built with the lobby they belong to.
#pragma once

#include "scene/KVView.h"

class LANMenu;

class LANMenuView : public KVView {
public:
    virtual void init(LANMenu* lobby) = 0;

protected:
    LANMenu* menu = nullptr;
};
