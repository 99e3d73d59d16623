// The scripted interface's scrolling viewer: a window onto its first child, the content, which
// the user drags, flicks, rebounds and zooms. The view kit's viewer does the motion; the widget
// feeds it size, transforms and input, places the content from it each frame, turns its
// callbacks into the object's handlers, forwards content clicks to the objects under the
// pointer, holds the root's pointer grab while pressed and links scroll-bar objects by id.
#pragma once

#include "WidgetHandlerCache.h"
#include "zoom/model/ZObject.h"

#include "scene/EzViewer.h"

#include <cstdint>
#include <string>

class ZViewer : public ZObject {
public:
    // The handler caches, in the order of the viewer's events.
    enum Handler {
        ON_CLICK,
        ON_CLICK_CONTENT,
        ON_DOUBLE_CLICK,
        ON_DOUBLE_CLICK_CONTENT,
        ON_DRAG_BEGIN,
        ON_DRAG_MOVE,
        ON_DRAG_END,
        ON_MOVEMENT_BEGIN,
        ON_MOVEMENT_MOVE,
        ON_MOVEMENT_END,
        ON_ENTER,
        ON_EXIT,
        ON_POSITION_CHANGE,
        ON_PRESS_AND_HOLD,
        ON_PRESS,
        ON_PRESS_CONTENT,
        ON_RELEASE,
        ON_RELEASE_CONTENT,
        ON_WHEEL,
        HANDLER_COUNT
    };

    ZViewer();
    ~ZViewer() override;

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
    void DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const override;
    void UpdateSelf(bool runHandlers) override;
    bool HandleInputEventSelf(const CP_EVENT& event) override;
    void BeginEvent(const std::string& name, const Kwargs& kwargs) override;
    virtual void Copy(const ZViewer& other);
    using ZObject::Copy;

    // The content is the first child; null without children.
    ZObject* Content() const;
    // Places the content from the viewer's position, size and scale; with updateNow its
    // subtree is updated at once, else at the end of the frame.
    void SyncContentObject(bool updateNow);

    // The content's position and size from the box around the content's own children.
    void FitContentToChildren();
    void FitContentXToChildren();
    void FitContentYToChildren();
    void FitContentWidthToChildren();
    void FitContentHeightToChildren();

    // An empty id unlinks; before "OnLoad" the id is only kept; an object whose tag is not
    // "SCROLLBAR" is never linked.
    void LinkVerticalScrollBar(const std::string& id);
    void UnlinkVerticalScrollBar();
    void LinkHorizontalScrollBar(const std::string& id);
    void UnlinkHorizontalScrollBar();

    bool GetAcceptedButton(const std::string& name) const;
    void SetAcceptedButton(const std::string& name, bool on);
    bool GetPressedButton(const std::string& name) const;
    static const char* GetMouseButtonName(uint32_t button);

    // Turns a forwarding switch on or off, binding or clearing its content callback.
    void SetForwarding(int handler, bool on);
    bool IsForwarding(int handler) const;
    const std::string& GetVerticalScrollBarId() const { return verticalScrollBarId; }
    const std::string& GetHorizontalScrollBarId() const { return horizontalScrollBarId; }
    bool IsLoaded() const { return loadedFlag; }

    static const ZAttributeCatalogue& widgetCatalogue();

    EzViewer viewer;
    // What the viewer keeps of what scripts hand it: the curves of its tweens, which tweens
    // past the scripts' memory do not keep.
    size_t ScriptHeldBytes() const { return viewer.TweenBytes(); }
    void ReleaseScriptHeld() { viewer.ReleaseTweens(); }

private:
    // Connects the viewer's callback of one event to its cached handler (and, for a content
    // event, to forwarding), or disconnects it.
    void InstallCallback(int index);
    bool RunButtonHandler(int index, int button, double x, double y);
    // A content event: its own handler, then the objects under the point when forwarding.
    bool RunContentEvent(int index, int button, double x, double y);
    bool InputAllowed();
    // The press that took the grab has ended: give the grab back.
    void ReleaseEndedPress();

    bool forwardOnClickContentEventsFlag = false;
    bool forwardOnDoubleClickContentEventsFlag = false;
    bool forwardOnPressContentEventsFlag = false;
    bool forwardOnReleaseContentEventsFlag = false;
    std::string verticalScrollBarId;
    std::string horizontalScrollBarId;
    WidgetHandlerCache handlers;
    bool loadedFlag = false;
};
