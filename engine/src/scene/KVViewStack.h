// The views of a scene, one on top of the other: only the top view is updated, the stack is
// drawn from the topmost opaque view upwards, and a closed view is terminated at once but
// deleted only after the update in progress has returned, so a view may close itself (or the
// whole stack) from its own Update and go on using its members until it returns.
#pragma once

#include "KVView.h"

#include <memory>
#include <vector>

class KVViewStack {
public:
    KVViewStack() = default;
    // Terminates and deletes every view.
    ~KVViewStack();
    KVViewStack(const KVViewStack&) = delete;
    KVViewStack& operator=(const KVViewStack&) = delete;

    // The view becomes the top; the caller has already initialised it.
    KVView* Push(std::unique_ptr<KVView> view);
    // Terminates the top view and keeps it until the end of the next Update; the view below,
    // if any, is refreshed. False when no view remains (the owner then leaves the scene).
    bool CloseTop();
    // Closes the view wherever it stands, refreshing none; false when it is not on the stack.
    bool Close(KVView* view);
    // Closes every view, top first, refreshing none.
    void CloseAll();
    // Closes every view and deletes the closed ones at once (an owner that stops updating).
    void DeleteAll();

    // The top view's Update; then the closed views are terminated again and deleted.
    void Update(double dt);
    void Draw() const;
    void RefreshTop();
    // Every view, bottom first.
    void Resize();

    KVView* Top() const { return views.empty() ? nullptr : views.back().get(); }
    KVView* Bottom() const { return views.empty() ? nullptr : views.front().get(); }
    int Count() const { return int(views.size()); }
    bool Contains(const KVView* view) const;
    // The views, bottom first.
    std::vector<KVView*> Views() const;
    bool IsEmpty() const { return views.empty(); }

private:
    void deleteClosed();

    std::vector<std::unique_ptr<KVView>> views; // bottom first
    std::vector<std::unique_ptr<KVView>> closed;
    bool updating = false;
};
