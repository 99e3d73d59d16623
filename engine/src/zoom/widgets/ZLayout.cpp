/*
 * Puts an EzLayout engine behind a scripted widget: attribute text is parsed straight into the
 * engine's fields and printed back from them, so the settings live in the engine alone. Each
 * DoSelf collects the children that TakesPart admits and compares them with the engine's items
 * from the last layout. Only a difference leads to a new layout, whose positions are written to
 * the children as explicit coordinates and whose content size becomes the widget's implicit size.
 * The script handler is reached through a callback in the engine, which InstallCallback has to
 * renew whenever the handlers change.
 */
#include "ZLayout.h"

#include "zoom/model/Zoom.h"
#include "widgetAttributes.h"
#include "zoom/model/zmlText.h"

#include "platform/cp_assert.h"

namespace {

const char* const kLayoutHandlerNames[] = {"OnLayoutChange"};
// In this table and the ones below, the position of a name is the number the engine holds. The
// same table serves parsing and printing, so a reordering would change what existing documents
// mean.
const char* const kManagers[] = {"grid", "flow", "free"};
const char* const kLineModes[] = {"leftToRight", "topToBottom", "rightToLeft", "bottomToTop"};
const char* const kCellHorizontalAlignments[] = {"alignLeft", "alignHCenter", "alignRight"};
const char* const kCellVerticalAlignments[] = {"alignTop", "alignVCenter", "alignBottom"};

} // namespace

// The list is built once, on the first call, and shared by all layouts. The enumerator in a row is
// what the switches of SetAttributeValue and GetAttributeValue select on, so a new row needs a
// case in both.
const ZAttributeCatalogue& ZLayout::widgetCatalogue()
{
    // Five defaults are written "0.0": their print form "0" differs, so a save lists them.
    static const ZAttributeCatalogue catalogue("LAYOUT", {
        {"layoutManager", LAYOUT_MANAGER, "grid"},
        {"lineMode", LINE_MODE, "leftToRight"},
        {"reverseLinefeedFlag", REVERSE_LINEFEED_FLAG, "FALSE"},
        {"gridLineSize", GRID_LINE_SIZE, "4"},
        {"leftPadding", LEFT_PADDING, "0.0"},
        {"topPadding", TOP_PADDING, "0"},
        {"rightPadding", RIGHT_PADDING, "0.0"},
        {"bottomPadding", BOTTOM_PADDING, "0.0"},
        {"horizontalSpacing", HORIZONTAL_SPACING, "0.0"},
        {"verticalSpacing", VERTICAL_SPACING, "0.0"},
        {"horizontalCellAlignment", HORIZONTAL_CELL_ALIGNMENT, "alignLeft"},
        {"verticalCellAlignment", VERTICAL_CELL_ALIGNMENT, "alignTop"},
    });
    return catalogue;
}

ZLayout::ZLayout() : handlers(kLayoutHandlerNames, 1)
{
    // The qualified call stays in this class whatever is derived from it, and true limits it to
    // this class's part, since the base constructor has already run.
    ZLayout::Reset(true);
}

ZLayout::~ZLayout()
{
    ZLayout::Reset(true);
}

void ZLayout::Reset(bool ownPartOnly)
{
    engine.Reset();
    handlers.ClearAll();
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZLayout::Clear(bool ownPartOnly)
{
    engine.Clear();
    ZLayout::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZLayout::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                   const boost::property_tree::ptree* attributes, int newDepth)
{
    engine.Init(false, 0, 0, 0, 0);
    handlers.ClearAll();
    if (GetTag().empty())
        SetTag("LAYOUT");
    // Defaults go in before the base receives the document's attributes, so they can't overwrite a
    // value given there.
    applyDefaultAttributes(*this, widgetCatalogue());
    return ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
}

bool ZLayout::SetAttributeValue(const std::string& name, const std::string& text)
{
    // The base is asked first, so a name it knows never reaches the catalogue of this class.
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    bool parsed = true;
    switch (entry->index) {
    case LAYOUT_MANAGER: engine.mode = enumFromName(text, kManagers, 3, 0); break;
    case LINE_MODE: engine.direction = enumFromName(text, kLineModes, 4, 0); break;
    case REVERSE_LINEFEED_FLAG: engine.reverseLines = isTrueText(text); break;
    case GRID_LINE_SIZE: parsed = parseInt(text, &engine.columns); break;
    case LEFT_PADDING: parsed = parseNumber(text, &engine.leftMargin); break;
    case TOP_PADDING: parsed = parseNumber(text, &engine.topMargin); break;
    case RIGHT_PADDING: parsed = parseNumber(text, &engine.rightMargin); break;
    case BOTTOM_PADDING: parsed = parseNumber(text, &engine.bottomMargin); break;
    case HORIZONTAL_SPACING: parsed = parseNumber(text, &engine.spacingX); break;
    case VERTICAL_SPACING: parsed = parseNumber(text, &engine.spacingY); break;
    case HORIZONTAL_CELL_ALIGNMENT:
        engine.horizontalAlignment = enumFromName(text, kCellHorizontalAlignments, 3, 0);
        break;
    case VERTICAL_CELL_ALIGNMENT: engine.verticalAlignment = enumFromName(text, kCellVerticalAlignments, 3, 0); break;
    }
    // True means that the name is known, not that the text was good: an unreadable number is
    // reported here and the caller still gets true.
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZLayout::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZLayout::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    switch (entry->index) {
    case LAYOUT_MANAGER: text = enumName(engine.mode, kManagers, 3); break;
    case LINE_MODE: text = enumName(engine.direction, kLineModes, 4); break;
    case REVERSE_LINEFEED_FLAG: text = flagText(engine.reverseLines); break;
    case GRID_LINE_SIZE: text = std::to_string(engine.columns); break;
    case LEFT_PADDING: text = formatNumber(engine.leftMargin); break;
    case TOP_PADDING: text = formatNumber(engine.topMargin); break;
    case RIGHT_PADDING: text = formatNumber(engine.rightMargin); break;
    case BOTTOM_PADDING: text = formatNumber(engine.bottomMargin); break;
    case HORIZONTAL_SPACING: text = formatNumber(engine.spacingX); break;
    case VERTICAL_SPACING: text = formatNumber(engine.spacingY); break;
    case HORIZONTAL_CELL_ALIGNMENT: text = enumName(engine.horizontalAlignment, kCellHorizontalAlignments, 3); break;
    case VERTICAL_CELL_ALIGNMENT: text = enumName(engine.verticalAlignment, kCellVerticalAlignments, 3); break;
    }
    return true;
}

// Gives the engine a callback only while a handler stands at index 0, the single name in the
// handler table. The callback captures this object, so it can't serve another layout.
void ZLayout::InstallCallback()
{
    if (handlers.Has(0))
        engine.SetLayoutCallback([this] { handlers.Run(0, *this); });
    else
        engine.ClearLayoutCallback();
}

bool ZLayout::SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                              const std::string& function, const std::string& code)
{
    return handlers.Install(*this, name, language, file, function, code, [this](int) { InstallCallback(); });
}

bool ZLayout::RemoveEventHandler(const std::string& name)
{
    return handlers.Remove(*this, name, [this](int) { InstallCallback(); });
}

bool ZLayout::TakesPart(const ZObject& child)
{
    // A child whose render size is zero or negative is left out. When it gains a size, the count
    // compared in DoSelf grows and a layout follows.
    return !child.ignoreLayoutFlag && child.GetVisibleFlag() && child.renderWidth > 0 && child.renderHeight > 0;
}

void ZLayout::DoSelf(bool runHandlers, double deltaTime)
{
    // The start handlers run before the children are collected, so what they change in the tree
    // counts in this same pass.
    if (runHandlers)
        RunStartAndDoHandlers(deltaTime);
    engine.x = engine.y = 0;
    engine.width = renderWidth;
    engine.height = renderHeight;

    std::vector<ZObject*> placed;
    for (ZObject* child : GetChildren())
        if (TakesPart(*child))
            placed.push_back(child);
    // Items are compared by position, so a changed order of children counts as a difference just
    // like a new child or a new size. With no placed children and no items the two are equal, and
    // no layout runs.
    bool same = placed.size() == engine.items.size();
    for (size_t i = 0; same && i < placed.size(); ++i) {
        const EzLayout::Item& item = engine.items[i];
        // The engine keeps the serial number as a signed 32-bit id. Casting it back makes large
        // numbers compare equal: 3000000000 is held as -1294967296 and returns as 3000000000.
        same = uint32_t(item.id) == placed[i]->GetSerialNumber() && item.width == placed[i]->renderWidth &&
               item.height == placed[i]->renderHeight;
    }
    if (!same) {
        engine.ClearItems();
        for (ZObject* child : placed)
            engine.AddItem(int32_t(child->GetSerialNumber()), child->renderWidth, child->renderHeight);
        engine.Layout(false);
        implicitWidth = engine.contentWidth;
        implicitHeight = engine.contentHeight;
        size_t next = 0;
        for (ZObject* child : GetChildren()) {
            // Stops after the last item, which also keeps the index below in range. Items were
            // added in child order, so the n-th child that takes part owns the n-th item.
            if (next == engine.items.size())
                break;
            if (TakesPart(*child)) {
                child->explicitX = engine.items[next].itemX;
                child->explicitXFlag = true;
                child->explicitY = engine.items[next].itemY;
                child->explicitYFlag = true;
                ++next;
            }
            child->NotifyUpdate();
        }
    }
    // The base gets false because this method runs the handlers itself, with the late one after
    // the children have their places.
    ZObject::DoSelf(false, deltaTime);
    if (runHandlers)
        RunLateDoHandler(deltaTime);
}

void ZLayout::DrawVisualDebug(AFont* font, const Image* brush, uint32_t flags, double lineWidth) const
{
    ZObject::DrawVisualDebug(font, brush, flags, lineWidth);
    if (flags & VDEBUG_LAYOUT)
        engine.DrawDebug(font, &objectToScreen, true, 1, 1, 1, 0.25);
}

void ZLayout::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    ZObject::UpdateSelf(false);
    if (runHandlers)
        RunLateUpdateHandler();
}

void ZLayout::Copy(const ZLayout& other)
{
    engine.CopyFrom(other.engine);
    ZObject::Copy(other);
    // The handlers are refilled for this object before InstallCallback looks at them; the other
    // way round, the callback would reflect the old set.
    handlers.RefillExact(*this);
    InstallCallback();
}
