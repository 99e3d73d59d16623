// The scripted interface's scroll bar: a track with a movable bar and optional arrow buttons
// at both ends. The bar of the view kit does the work; the widget maps its attributes and Lua
// properties onto it, feeds it size, transforms and input, drives its step and drawing, and
// turns its callbacks into the object's handlers.
#pragma once

#include "WidgetHandlerCache.h"
#include "zoom/model/ZObject.h"

#include "scene/EzScrollBar.h"

class ZScrollBar : public ZObject {
public:
    // The handler caches, in their order.
    enum Handler {
        ON_BAR_POSITION_CHANGE,
        ON_DRAG_BEGIN,
        ON_DRAG_MOVE,
        ON_DRAG_END,
        ON_MOVEMENT_BEGIN,
        ON_MOVEMENT_MOVE,
        ON_MOVEMENT_END,
        ON_DECREASE,
        ON_INCREASE,
        ON_PAGE_CONTROL,
        ON_WHEEL,
        HANDLER_COUNT
    };

    ZScrollBar();
    ~ZScrollBar() override;

    void Reset(bool ownPartOnly) override;
    void Clear(bool ownPartOnly) override;
    bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
              const boost::property_tree::ptree* attributes, int depth) override;
    bool SetAttributeValue(const std::string& name, const std::string& text) override;
    bool GetAttributeValue(const std::string& name, std::string& text) const override;
    const ZAttributeCatalogue* ClassCatalogue() const override;
    bool SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                         const std::string& function, const std::string& code) override;
    bool RemoveEventHandler(const std::string& name) override;
    void DoSelf(bool runHandlers, double deltaTime) override;
    void DrawSelf() override;
    bool PaintsItself() const override { return true; }
    void DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const override;
    void UpdateSelf(bool runHandlers) override;
    bool HandleInputEventSelf(const CP_EVENT& event) override;
    void OnStatusChange(const std::string& name) override;
    virtual void Copy(const ZScrollBar& other);
    using ZObject::Copy;

    static const ZAttributeCatalogue& widgetCatalogue();

    EzScrollBar bar;
    // What the bar keeps of what scripts hand it: the curve of a tween, which a tween past the
    // scripts' memory does not keep.
    size_t ScriptHeldBytes() const { return bar.tweenPosition.HeldBytes(); }
    void ReleaseScriptHeld() { bar.tweenPosition.Release(); }

private:
    // Connects the bar's callback of one event to its cached handler, or disconnects it.
    void InstallCallback(int index);
    bool InputAllowed();
    // The grab follows the bar's press.
    void FollowPress();

    WidgetHandlerCache handlers;
};
