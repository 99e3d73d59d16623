// The scripted interface's layout container: places its children in a grid or in wrapping
// lines, with padding, spacing, a direction and an alignment in each cell, and takes the size
// of what it placed. It lays out in the per-frame walk, only when the children that take part
// changed, and runs its "OnLayoutChange" handler after each layout.
#pragma once

#include "WidgetHandlerCache.h"
#include "zoom/model/ZObject.h"

#include "scene/EzLayout.h"

class ZLayout : public ZObject {
public:
    ZLayout();
    ~ZLayout() override;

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
    virtual void Copy(const ZLayout& other);
    using ZObject::Copy;

    static const ZAttributeCatalogue& widgetCatalogue();
    // Whether a child is placed: shown by its own flag, not ignoring layouts, with a size.
    static bool TakesPart(const ZObject& child);

    EzLayout engine;

private:
    // The rows of the attribute catalogue: each selects its parse and print case.
    enum Attribute {
        LAYOUT_MANAGER,
        LINE_MODE,
        REVERSE_LINEFEED_FLAG,
        GRID_LINE_SIZE,
        LEFT_PADDING,
        TOP_PADDING,
        RIGHT_PADDING,
        BOTTOM_PADDING,
        HORIZONTAL_SPACING,
        VERTICAL_SPACING,
        HORIZONTAL_CELL_ALIGNMENT,
        VERTICAL_CELL_ALIGNMENT,
    };

    void InstallCallback();

    WidgetHandlerCache handlers;
};
