/*
 * Holds the inspector's selection and carries out its edits on one target root. Picking, by
 * pointer or from the tree, ends in a serial number that later calls look up again through the
 * target, so no object pointer is kept between them. A pointer position is matched against the
 * objects under it and narrowed by a stack index that successive clicks move. Destroying takes two
 * steps: a request is noted, then carried out by a separate call.
 */
#include "ZoomViewer.h"

#include "graphics/banks/SpriteSheet.h"
#include "platform/cp_app.h"
#include "zoom/model/Zoom.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Steps of the arrow keys, as the checkbox's tooltip tells them.
constexpr double kStep = 5;
constexpr double kAltStep = 1;
constexpr double kShiftStep = 20;

} // namespace

ZoomViewer& getZoomViewer()
{
    static ZoomViewer viewer;
    return viewer;
}

uint32_t ZoomViewer::SerialOf(const ZObject& object)
{
    return object.GetSerialNumber();
}

void ZoomViewer::SetTarget(Zoom* root)
{
    cp_assertGameThread("ZoomViewer::SetTarget");
    selectedSerial = 0;
    target = root;
}

ZObject* ZoomViewer::Selected() const
{
    if (!target || selectedSerial == 0)
        return nullptr;
    return target->FindBySerialNumber(selectedSerial, 0, 0);
}

void ZoomViewer::Select(ZObject* object)
{
    cp_assertGameThread("ZoomViewer::Select");
    selectedSerial = object ? SerialOf(*object) : 0;
}

std::vector<ZObject*> ZoomViewer::ObjectsAt(double worldX, double worldY) const
{
    std::vector<ZObject*> list;
    if (target)
        target->Root().FindAllByPointInside(list, false, false, STATUS_ACTIVE | STATUS_VISIBLE, 0, worldX, worldY);
    return list;
}

bool ZoomViewer::HandleEvent(const CP_EVENT& event)
{
    cp_assertGameThread("ZoomViewer::HandleEvent");
    if (!grabFlag || !target)
        return false;
    if (event.type == CP_EVENT_BUTTONUP) {
        grabFlag = false;
        return true;
    }
    if (event.type == CP_EVENT_BUTTONDOWN) {
        Point2d point = {double(uint16_t(event.x)), double(uint16_t(event.y))};
        if (const SpriteSheet* view = target->GetView())
            point = view->ToDesignPointF(point);
        const std::vector<ZObject*> list = ObjectsAt(point.x, point.y);
        const ZObject* selected = Selected();
        // The index moves only when the selected object is itself under the pointer; mods 1 steps
        // towards the topmost object and 2 away from it. With three objects there and index 2,
        // another step down gives 3, which the clamp below brings back to 2.
        if (selected && std::find(list.begin(), list.end(), selected) != list.end()) {
            if (event.mods == 1)
                --zOrderIndex;
            else if (event.mods == 2)
                ++zOrderIndex;
        }
        // An empty list is skipped because its upper bound would be -1, below the lower one, which
        // std::clamp does not allow. The old selection then stays.
        if (!list.empty()) {
            zOrderIndex = std::clamp(zOrderIndex, 0, int(list.size()) - 1);
            Select(list[size_t(zOrderIndex)]);
        }
        grabFlag = false;
        return true;
    }
    if (event.type == CP_EVENT_KEYDOWN)
        return MoveSelected(event);
    return false;
}

bool ZoomViewer::MoveSelected(const CP_EVENT& event)
{
    ZObject* object = Selected();
    if (!object)
        return false;
    double step = kStep;
    // Alt is tested first, so Alt and Shift together move by 1.
    if (event.mods & CP_MOD_ALT)
        step = kAltStep;
    else if (event.mods & CP_MOD_SHIFT)
        step = kShiftStep;
    switch (event.code) {
    case CP_KEY_LEFT: object->translateX -= step; break;
    case CP_KEY_RIGHT: object->translateX += step; break;
    case CP_KEY_UP: object->translateY -= step; break;
    case CP_KEY_DOWN: object->translateY += step; break;
    default: return false;
    }
    object->NotifyUpdate();
    return true;
}

void ZoomViewer::SelectThis(ZObject& object)
{
    Select(&object);
    Point2d centre = {object.renderWidth / 2, object.renderHeight / 2};
    object.MapToWorld(&centre);
    const std::vector<ZObject*> list = ObjectsAt(centre.x, centre.y);
    // An object missing from the list, such as a hidden one, gets the list's size as its index;
    // the next pick that finds something clamps it.
    zOrderIndex = int(std::find(list.begin(), list.end(), &object) - list.begin());
}

ZObject* ZoomViewer::CreateChild(ZObject& parent, const std::string& typeName)
{
    if (!target)
        return nullptr;
    ZObject* child = target->CreateObject(typeName, newObjectName, &parent, nullptr);
    if (child) {
        Select(child);
        scrollRequest = SerialOf(*child);
    }
    return child;
}

ZObject* ZoomViewer::Duplicate(ZObject& object)
{
    // The copy goes under the same parent, so the root, which has none, cannot be duplicated.
    if (!target || !object.GetParent())
        return nullptr;
    ZObject* copy = target->DuplicateObject(&object, true, true, object.GetParent(), true);
    if (copy) {
        Select(copy);
        scrollRequest = SerialOf(*copy);
    }
    return copy;
}

void ZoomViewer::ProcessDestroyRequest()
{
    if (destroyRequest == 0 || !target)
        return;
    ZObject* object = target->FindBySerialNumber(destroyRequest, 0, 0);
    destroyRequest = 0;
    // The root object heads the tree and is never destroyed.
    if (object && object != &target->Root())
        target->DestroyObject(object, 0);
}

// With A over B over C and A selected, choosing C walks C, B, A and stops without a change;
// choosing A itself stops at the first step.
void ZoomViewer::MakeParentOfSelected(ZObject& parent)
{
    ZObject* selected = Selected();
    if (!target || !selected || selected == &target->Root())
        return;
    // A parent taken from the selected object's own subtree would cut that subtree off the tree.
    for (const ZObject* p = &parent; p; p = p->GetParent())
        if (p == selected)
            return;
    target->SetParent(selected, &parent, true);
}

std::vector<ZoomViewer::AttributeLine> ZoomViewer::AttributeLines(const ZObject& object, bool all)
{
    ZAttributeSet shown, modified;
    object.GetModifiedAttributes(modified, false);
    if (all)
        object.GetModifiedAttributes(shown, true);
    else
        shown = modified;
    shown.erase("id");
    // The map sorts by name and keeps one line per name, so a custom attribute replaces a declared
    // one of the same name. If x is off its default and width is not, asking for all gives x as
    // Modified and width as Default.
    std::map<std::string, AttributeLine> lines;
    for (const auto& [name, value] : shown)
        lines[name] = {name, value, modified.count(name) ? AttributeKind::Modified : AttributeKind::Default};
    for (const auto& [name, value] : object.GetCustomAttributes())
        if (name != "id")
            lines[name] = {name, value, AttributeKind::Custom};
    std::vector<AttributeLine> out;
    out.reserve(lines.size());
    for (auto& [name, line] : lines)
        out.push_back(std::move(line));
    return out;
}

void ZoomViewer::CommitAttribute(ZObject& object, const std::string& name, const std::string& text)
{
    if (!object.SetAttributeValue(name, text)) {
        const auto& custom = object.GetCustomAttributes();
        if (custom.find(name) != custom.end())
            object.SetAttribute(name, text);
    }
    object.NotifyUpdate();
}

void ZoomViewer::CommitInlineScript(ZObject& object, ZObjectEventHandler& handler, const std::string& script)
{
    handler.code = script;
    Zoom* zoom = object.GetZoom();
    // Without a root the bytecode is emptied, so code compiled from the earlier script is not left
    // beside the new text.
    handler.bytecode = zoom ? zoom->Lua_CompileToBytecode(script, handler.file) : std::string();
}

std::string ZoomViewer::SerializeAll() const
{
    std::string text;
    if (target)
        target->Serialize(text, serializeOptions);
    return text;
}

std::string ZoomViewer::SerializeObject(const ZObject& object, bool onlyThis) const
{
    std::string text;
    // The flag is only added: when serializeOptions already holds SAVE_NO_CHILDREN, children are
    // left out even with onlyThis false.
    object.WriteXml(text, serializeOptions | (onlyThis ? SAVE_NO_CHILDREN : 0));
    return Dedent(text);
}

// Counts the bytes before the first printable one and cuts that many from each longer line. Lines
// indented by 2, 4 and 2 spaces come out with 0, 2 and 0; a line no longer than the indent stays
// whole. Each line written ends in a newline, even if the last one read had none.
std::string ZoomViewer::Dedent(const std::string& text)
{
    size_t indent = 0;
    while (indent < text.size() && !std::isgraph(static_cast<unsigned char>(text[indent])))
        ++indent;
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t length = end - start;
        if (length > indent)
            out.append(text, start + indent, length - indent);
        else
            out.append(text, start, length);
        out += '\n';
        start = end + 1;
    }
    return out;
}

double ZoomViewer::Width(const ZObject& object)
{
    return object.explicitWidthFlag ? object.explicitWidth : object.implicitWidth;
}

double ZoomViewer::Height(const ZObject& object)
{
    return object.explicitHeightFlag ? object.explicitHeight : object.implicitHeight;
}
