// The scripted interface's text entry field. An embedded text-edit engine does the editing;
// the widget owns the attributes and the Lua class that configure it, connects the engine's
// eight events to the object's handlers, routes input to it, takes and releases the root's
// keyboard focus as the engine gains and loses focus, and feeds size, colour and transforms.
#pragma once

#include "WidgetHandlerCache.h"
#include "ZText.h"
#include "zoom/model/ZObject.h"

#include "text/layout/EzTextEdit.h"

class ZTextEdit : public ZObject {
public:
    ZTextEdit();
    ~ZTextEdit() override;

    void Reset(bool ownPartOnly) override;
    void Clear(bool ownPartOnly) override;
    bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
              const boost::property_tree::ptree* attributes, int depth) override;
    bool SetAttributeValue(const std::string& name, const std::string& text) override;
    bool GetAttributeValue(const std::string& name, std::string& text) const override;
    const ZAttributeCatalogue* ClassCatalogue() const override;
    // A password field's text is never written.
    void GetModifiedAttributes(ZAttributeSet& set, bool includeAll) const override;
    bool SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                         const std::string& function, const std::string& code) override;
    bool RemoveEventHandler(const std::string& name) override;
    void DoSelf(bool runHandlers, double deltaTime) override;
    void DrawSelf() override;
    bool PaintsItself() const override { return true; }
    // Its letters, and its selection and caret within its box.
    double PaintedArea(const ZBox& visible) const override
    {
        return engine.block.PaintedArea({visible.left, visible.top, visible.right, visible.bottom}) +
               ZObject::PaintedArea(visible);
    }
    void UpdateSelf(bool runHandlers) override;
    void RestoreGraphicsSelf() override;
    void ResizeSelf() override;
    void SetVisualDebugSelf() override;
    bool HandleInputEventSelf(const CP_EVENT& event) override;
    void OnStatusChange(const std::string& name) override;
    virtual void Copy(const ZTextEdit& other);
    using ZObject::Copy;

    // true: the keyboard focus moves here (ending the editing of the field that had it);
    // false: it is dropped.
    void SetFocus(bool on);
    static const ZAttributeCatalogue& widgetCatalogue();

    EzTextEdit engine;
    // The document's geometry its letters keep.
    BudgetClaim geometry{DocumentBudget::GEOMETRY};

private:
    // Those of the document the field was read from (see ZText).
    TextFontInputs fontInputs;
    // The catalogue rows that are the edit's own; the rows before them are the shared text-block
    // attributes.
    enum Attribute {
        FIRST_EDITING = 28,
        ACTIVE_FOCUS_ON_PRESS_FLAG = FIRST_EDITING,
        BLINK_TIME,
        BLINK_EASING,
        BLINK_AMPLITUDE,
        BLINK_OVERSHOOT,
        BLINK_PERIOD,
        BLINK_BEZIER_CURVE,
        CURSOR_COLOR,
        CURSOR_POSITION,
        CURSOR_VISIBLE_FLAG,
        ECHO_MODE,
        ENSURE_VISIBLE_AUTO_SCROLL_FLAG,
        ENSURE_VISIBLE_MARGINS,
        ENSURE_VISIBLE_X_OFFSET,
        ENSURE_VISIBLE_Y_OFFSET,
        ENTER_ACCEPTS_FLAG,
        HAS_FOCUS_FLAG,
        INPUT_MASK,
        INSERT_MODE_FLAG,
        INTERACTIVE_FLAG,
        LENGTH,
        LINE_COUNT,
        LOSE_FOCUS_ON_ENTER_FLAG,
        LOSE_FOCUS_ON_ESCAPE_FLAG,
        MAXIMUM_LENGTH,
        MULTILINE_FLAG,
        PASSWORD_CHARACTER,
        PASSWORD_MASK_DELAY_TIME,
        PLACEHOLDER_TEXT,
        PLACEHOLDER_COLOR,
        READ_ONLY_FLAG,
        TAB_INPUT_FLAG,
        TAB_SPACES_FLAG,
        TAB_SPACES_COUNT,
    };

    void InstallCallback(int index);
    void DropFocus();

    WidgetHandlerCache handlers;
};
