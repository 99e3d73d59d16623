// The scripted interface's invisible input area: pointer and touch events that fall on it
// (or on its parent) become handler calls: enter and exit, position changes, press,
// release, click, double click, press and hold, dragging of itself or its parent along chosen
// axes within optional bounds, and the wheel. A pressed area holds the root's pointer grab
// until its last button is released. It never consumes a pointer event.
#pragma once

#include "WidgetHandlerCache.h"
#include "zoom/model/ZObject.h"

class ZMouseArea : public ZObject {
public:
    enum DragAxis : int32_t { XANDYAXIS = 0, XAXIS = 1, YAXIS = 2 };
    // The handler caches, in their order.
    enum Handler {
        ON_CLICK,
        ON_DOUBLE_CLICK,
        ON_DRAG_BEGIN,
        ON_DRAG_MOVE,
        ON_DRAG_END,
        ON_ENTER,
        ON_EXIT,
        ON_POSITION_CHANGE,
        ON_PRESS_AND_HOLD,
        ON_PRESS,
        ON_RELEASE,
        ON_WHEEL,
        HANDLER_COUNT
    };
    // A drag bound: removed, or a value.
    struct Bound {
        bool flag = false;
        double value = 0;
    };
    // A double-click window and a hold are measured in seconds of update time.
    static constexpr double kDoubleClickTime = 0.5;
    static constexpr double kPressAndHoldTime = 0.8;

    ZMouseArea();
    ~ZMouseArea() override;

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
    void UpdateSelf(bool runHandlers) override;
    void DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const override;
    bool HandleInputEventSelf(const CP_EVENT& event) override;
    void OnStatusChange(const std::string& name) override;
    virtual void Copy(const ZMouseArea& other);
    using ZObject::Copy;

    // One pointer step at a world point with a world motion; `down` and `up` are the buttons
    // that went down or up (at most one of them non-zero).
    void ProcessPointer(double x, double y, double dx, double dy, uint32_t down, uint32_t up);
    static const char* GetButtonName(uint32_t mask);
    static const ZAttributeCatalogue& widgetCatalogue();

    uint32_t acceptedButtons = 0;
    bool containsMouseFlag = false;
    bool containsPressFlag = false;
    bool doubleClickTestingFlag = false;
    uint32_t doubleClickTestingButtonMask = 0;
    double doubleClickTestingTimeAccumulator = 0;
    bool dragFlag = false;
    bool dragTargetParentFlag = false;
    bool dragActiveFlag = false;
    int32_t dragAxis = XANDYAXIS;
    Bound dragMinimumX, dragMaximumX, dragMinimumY, dragMaximumY;
    double dragThreshold = 0;
    bool dragThresholdTestingFlag = false;
    double dragThresholdTestingX = 0, dragThresholdTestingY = 0;
    bool hoverEnabledFlag = false;
    bool enteredFlag = false;
    double mouseX = 0, mouseY = 0;
    uint32_t pressedButtons = 0;
    bool pressedFlag = false;
    bool pressAndHoldTestingFlag = false;
    double pressAndHoldTestingTimeAccumulator = 0;
    bool suppressNextClickFlag = false;
    uint32_t suppressNextClickButtonMask = 0;
    bool useParentForInputFlag = false;

private:
    // The rows of the attribute catalogue: each selects its parse and print case.
    enum Attribute {
        ACCEPTED_BUTTONS,
        CONTAINS_MOUSE_FLAG,
        CONTAINS_PRESS_FLAG,
        DOUBLE_CLICK_TESTING_FLAG,
        DOUBLE_CLICK_TESTING_BUTTON_MASK,
        DOUBLE_CLICK_TESTING_TIME_ACCUMULATOR,
        DRAG_FLAG,
        DRAG_TARGET_PARENT_FLAG,
        DRAG_ACTIVE_FLAG,
        DRAG_AXIS,
        DRAG_MINIMUM_X,
        DRAG_MAXIMUM_X,
        DRAG_MINIMUM_Y,
        DRAG_MAXIMUM_Y,
        DRAG_THRESHOLD,
        DRAG_THRESHOLD_TESTING_FLAG,
        DRAG_THRESHOLD_TESTING_X,
        DRAG_THRESHOLD_TESTING_Y,
        HOVER_ENABLED_FLAG,
        ENTERED_FLAG,
        MOUSE_X,
        MOUSE_Y,
        PRESSED_BUTTONS,
        PRESSED_FLAG,
        PRESS_AND_HOLD_TESTING_FLAG,
        PRESS_AND_HOLD_TESTING_TIME_ACCUMULATOR,
        SUPPRESS_NEXT_CLICK_FLAG,
        SUPPRESS_NEXT_CLICK_BUTTON_MASK,
        USE_PARENT_FOR_INPUT_FLAG,
    };

    ZObject& InputTarget();
    bool IsTopmostAt(double x, double y);
    void Exit();
    void EndDrag();
    void MoveDragged(double dx, double dy);
    bool Run(Handler handler, const Kwargs& kwargs = {});
    Kwargs ButtonArguments(uint32_t button) const;

    WidgetHandlerCache handlers;
    bool touchLatched = false;
    int32_t touchId = 0;
};
