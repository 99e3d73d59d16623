// The base of the game's hand-built views: pages and dialog boxes that live inside a scene and
// own their widgets (view buttons, text lists, scrollers, animators) as plain members. Scenes
// that show several views keep them in a KVViewStack.
#pragma once

class KVView {
public:
    virtual ~KVView() = default;
    // Called when the view is closed and again right before it is deleted: a second call must
    // find nothing left to release.
    virtual void Terminate() = 0;
    // Every drawn frame while the view is visible.
    virtual void Draw() = 0;
    // Every frame while the view is on top, with the frame interval in seconds.
    virtual void Update(double dt) = 0;
    // The view is on top again, or its owner's data changed.
    virtual void Refresh() {}
    // The screen changed size: what the view placed by the screen's shape is placed again, as
    // a start at this size places it; everything else of the view stays as it was.
    virtual void Resize() {}
    // Dialogs and boxes answer false, so the view under them stays visible.
    virtual bool IsOpaque() const { return true; }
};
