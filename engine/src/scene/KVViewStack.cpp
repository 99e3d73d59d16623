/*
 * Ownership moves one way: Push puts a view in `views`, closing moves it to `closed` and
 * terminates it, and deleteClosed terminates it again and destroys it. That last step runs at the
 * end of the outermost Update, in DeleteAll and in the destructor. Each closing path takes the
 * view off the stack before calling its Terminate, so code run from there already sees the stack
 * without it.
 */
#include "KVViewStack.h"

KVViewStack::~KVViewStack()
{
    CloseAll();
    deleteClosed();
}

KVView* KVViewStack::Push(std::unique_ptr<KVView> view)
{
    // Null is refused here because the other methods call through every entry unchecked.
    if (!view)
        return nullptr;
    views.push_back(std::move(view));
    return views.back().get();
}

bool KVViewStack::CloseTop()
{
    if (views.empty())
        return false;
    std::unique_ptr<KVView> top = std::move(views.back());
    views.pop_back();
    KVView* view = top.get();
    closed.push_back(std::move(top));
    view->Terminate();
    // Looked at afresh, since Terminate may itself have pushed or closed views.
    if (views.empty())
        return false;
    views.back()->Refresh();
    return true;
}

bool KVViewStack::Close(KVView* view)
{
    for (auto it = views.begin(); it != views.end(); ++it) {
        if (it->get() != view)
            continue;
        closed.push_back(std::move(*it));
        // The erase invalidates the iterator, so the search must end with this match.
        views.erase(it);
        view->Terminate();
        return true;
    }
    return false;
}

bool KVViewStack::Contains(const KVView* view) const
{
    for (const auto& held : views)
        if (held.get() == view)
            return true;
    return false;
}

std::vector<KVView*> KVViewStack::Views() const
{
    std::vector<KVView*> all;
    for (const auto& held : views)
        all.push_back(held.get());
    return all;
}

void KVViewStack::CloseAll()
{
    while (!views.empty()) {
        std::unique_ptr<KVView> top = std::move(views.back());
        views.pop_back();
        KVView* view = top.get();
        closed.push_back(std::move(top));
        view->Terminate();
    }
}

// Ignores `updating`, so it must not be called from inside a view's own method: that view would be
// destroyed while still running.
void KVViewStack::DeleteAll()
{
    CloseAll();
    deleteClosed();
}

void KVViewStack::Update(double dt)
{
    // A nested Update (a view updating the stack it lives in) only updates.
    const bool outermost = !updating;
    updating = true;
    if (KVView* top = Top())
        top->Update(dt);
    if (outermost) {
        updating = false;
        deleteClosed();
    }
}

void KVViewStack::Draw() const
{
    size_t first = views.size();
    // Stops one above the topmost opaque view. With page, page, dialog it goes from 3 to 2, and
    // drawing starts at index 1.
    while (first > 0 && !views[first - 1]->IsOpaque())
        --first;
    if (first == 0)
        return; // no opaque view: nothing of the stack is drawn
    for (size_t i = first - 1; i < views.size(); ++i)
        views[i]->Draw();
}

void KVViewStack::Resize()
{
    for (const std::unique_ptr<KVView>& view : views)
        view->Resize();
}

void KVViewStack::RefreshTop()
{
    if (KVView* top = Top())
        top->Refresh();
}

void KVViewStack::deleteClosed()
{
    // A view's second Terminate may close further views; those are deleted too.
    while (!closed.empty()) {
        // Taken out as a batch because a Terminate below may append to `closed`, which would upset
        // a loop over it. The batch is destroyed at the end of each pass, after all its views were
        // terminated.
        std::vector<std::unique_ptr<KVView>> batch = std::move(closed);
        closed.clear();
        for (std::unique_ptr<KVView>& view : batch)
            view->Terminate();
    }
}
