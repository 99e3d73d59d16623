// GL views of a given size without a context: enough for the screen measure.
#pragma once

#include "platform/display/cp_glview.h"

class SizedGlView : public CP_GLVIEW {
public:
    SizedGlView(int width, int height) : width(width), height(height) {}
    bool initializeEAGL() override { return false; }
    bool createFramebuffer() override { return false; }
    void destroyFramebuffer() override {}
    bool present() override { return false; }
    int backingWidth() const override { return width; }
    int backingHeight() const override { return height; }

private:
    int width;
    int height;
};

// A view of a desktop's window whose window system takes vertical sync, or refuses to turn it on.
class SyncingGlView : public SizedGlView {
public:
    SyncingGlView(int width, int height, bool refusesSync)
        : SizedGlView(width, height), refusesSync(refusesSync)
    {
    }
    bool syncPresents(bool on) override
    {
        if (on && refusesSync)
            return false;
        synced = on;
        return true;
    }
    bool presentsSynced() const override { return synced; }

private:
    bool refusesSync;
    bool synced = false;
};
