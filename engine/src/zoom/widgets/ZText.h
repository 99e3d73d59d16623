// The scripted interface's text label: one block of text in a TrueType font inside the
// object's rectangle. An embedded text block does the work; the widget owns the attributes
// that configure it, hands it the object's size, colour and transform, and feeds its measured
// size back to the object.
#pragma once

#include "zoom/model/ZObject.h"

#include "text/layout/EzText.h"

// The font inputs of an object's text block: its document's default font and folder, and the
// root's fallback font.
struct TextFontInputs {
    std::string defaultFont;
    std::string folder;
    std::string fallback;
};
TextFontInputs textFontInputs(const ZObject& object);

class ZText : public ZObject {
public:
    ZText();
    ~ZText() override;

    void Reset(bool ownPartOnly) override;
    void Clear(bool ownPartOnly) override;
    bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
              const boost::property_tree::ptree* attributes, int depth) override;
    bool SetAttributeValue(const std::string& name, const std::string& text) override;
    bool GetAttributeValue(const std::string& name, std::string& text) const override;
    const ZAttributeCatalogue* ClassCatalogue() const override;
    void DrawSelf() override;
    bool PaintsItself() const override { return true; }
    double PaintedArea(const ZBox& visible) const override
    {
        return block.PaintedArea({visible.left, visible.top, visible.right, visible.bottom});
    }
    void UpdateSelf(bool runHandlers) override;
    void RestoreGraphicsSelf() override;
    void RetranslateSelf() override;
    void ResizeSelf() override;
    void SetVisualDebugSelf() override;
    virtual void Copy(const ZText& other);
    using ZObject::Copy;

    static const ZAttributeCatalogue& widgetCatalogue();

    EzText block;
    // The document's geometry its letters keep.
    BudgetClaim geometry{DocumentBudget::GEOMETRY};
    bool matchWidthToTextVisualWidthFlag = false;
    bool matchHeightToTextVisualHeightFlag = false;

private:
    // Those of the document the text was read from, kept when it moves under another's object:
    // its letters are those of its own document whenever they are made again.
    TextFontInputs fontInputs;
    // The catalogue rows that are the text object's own; rows 0 to 32 are the shared text-block
    // attributes.
    enum Attribute { MATCH_WIDTH = 33, MATCH_HEIGHT = 34 };
};

// The text block's messages, through the root's log.
void printTextMessages(const ZObject& object, const std::string& messages);
