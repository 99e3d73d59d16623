// The root's part of the engine's frame: the fixed steps and the per-frame walk, the
// deferred updates, drawing, and the hooks for graphics, language and screen changes and
// for input.
#include "Zoom.h"

#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <utility>

void Zoom::Update(double deltaTime, double fixedStep)
{
    cp_assertGameThread("Zoom::Update");
    {
        BusyScope scope(*this);
        if (!std::exchange(frameOpen, true))
            meter.BeginWindow(false);
        if (!paused) {
            fixedStepAccumulator += deltaTime;
            if (deltaTime == 0 || fixedStepAccumulator > fixedStep) {
                do {
                    fixedStepAccumulator -= fixedStep;
                    if (ProcessPostedEvents(fixedStep))
                        FlushStatusChanges();
                    if (ProcessPostedAlarms(fixedStep))
                        FlushStatusChanges();
                    if (ProcessDestroyQueue(fixedStep))
                        FlushStatusChanges();
                    root.FixedDo(fixedStep);
                    FlushStatusChanges();
                    // A step that takes no time could never use the time up.
                } while (fixedStep > 0 && fixedStepAccumulator > fixedStep);
            }
            FlushStatusChanges();
            root.Do(deltaTime);
            FlushStatusChanges();
        }
        RunNotifyUpdates();
        FlushStatusChanges();
        RunNotifyUpdateSelfs();
        FlushStatusChanges();
        notifyUpdateSet.clear();
        notifyUpdateSelfSet.clear();
    }
    DeleteBuried();
    WriteLeftOutLogCounts();
}

template <class Walk>
void Zoom::RunDeferredPass(std::unordered_set<ZObject*>& set, Walk walk)
{
    if (set.empty())
        return;
    // Marks made while the pass runs leave with the set; their pending flags stay set.
    for (ZObject* object : InTreeOrder(set))
        if (object->GetZoom() == this)
            walk(*object);
    set.clear();
}

void Zoom::RunNotifyUpdates()
{
    // The ancestors of the objects updated take in their corners once the pass is done, each
    // once: taken in after each object, a document of many elements would cost the square of
    // their number. An ancestor's bounds come from every corner below it, in any order.
    std::vector<ZObject*> ancestors;
    RunDeferredPass(notifyUpdateSet, [&ancestors](ZObject& object) {
        if (!object.IsNotifyUpdatePending())
            return;
        object.RunPendingUpdate();
        for (ZObject* ancestor = object.GetParent(); ancestor; ancestor = ancestor->GetParent())
            ancestors.push_back(ancestor);
    });
    std::sort(ancestors.begin(), ancestors.end());
    ancestors.erase(std::unique(ancestors.begin(), ancestors.end()), ancestors.end());
    for (ZObject* ancestor : ancestors)
        ancestor->UpdateChildrenRect();
}

void Zoom::RunNotifyUpdateSelfs()
{
    RunDeferredPass(notifyUpdateSelfSet, [](ZObject& object) {
        if (object.IsNotifyUpdateSelfPending())
            object.RunPendingUpdateSelf();
    });
}

void Zoom::Draw()
{
    cp_assertGameThread("Zoom::Draw");
    BusyScope scope(*this);
    // A frame's drawing ends its window: the next update, or a drawing with none, begins the next.
    if (!std::exchange(frameOpen, false))
        meter.BeginWindow(false);
    RefreshSpritesIfRebuilt();
    ++drawPass;
    for (size_t i = 0; i < root.GetChildren().size(); ++i)
        root.GetChildren()[i]->Draw();
}

void Zoom::RestoreGraphics()
{
    BusyScope scope(*this);
    for (auto& sheet : imageCacheSheets)
        if (sheet)
            sheet->ConvertToDisplayFormat();
    spriteSheet->ConvertToDisplayFormat();
    // The glyph pages keep their pixels for the glyphs added later: their textures come back from them.
    if (glyphSheet)
        glyphSheet->ConvertToDisplayFormat();
    root.RestoreGraphics();
}

void Zoom::OnRetranslate()
{
    BusyScope scope(*this);
    ReleaseImageCaches();
    root.Retranslate();
    RebuildAllSprites();
    root.Update(true, true);
    FlushStatusChanges();
    root.SendEvent("OnRetranslate", DispatchMode::BROADCAST, 0, 0);
    FlushStatusChanges();
}

void Zoom::OnResize()
{
    BusyScope scope(*this);
    vectorGraphics->SetLineThickness(lineWidth * view->GetScale());
    ApplyRootRectangle();
    ReleaseImageCaches();
    root.Resize();
    RebuildAllSprites();
    root.Update(true, true);
    FlushStatusChanges();
    root.SendEvent("OnResize", DispatchMode::BROADCAST, 0, 0);
    FlushStatusChanges();
}

bool Zoom::HandleInputEvent(const CP_EVENT& event)
{
    BusyScope scope(*this);
    switch (event.type) {
    case CP_EVENT_KEYDOWN:
    case CP_EVENT_KEYUP:
    case CP_EVENT_CHAR: return keyboardFocus && keyboardFocus->HandleInputEventSelf(event);
    default: return root.HandleInputEvent(event);
    }
}
