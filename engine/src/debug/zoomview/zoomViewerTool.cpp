// The Zoom Viewer's window: a header of buttons, then the tabs Viewer (the selected object),
// Object Tree, ZML List (the loaded documents) and Serialize Options; the selected object is
// outlined over the scene.
#include "ZoomViewer.h"

#include "debug/DebugTools.h"
#include "debug/commonDBTools.h"
#include "debug/editor/TextEditorInstance.h"

#include "core/pathnames.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "platform/files/cp_path.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/commonZoom.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cctype>
#include <cstring>

namespace {

// A document may nest and repeat objects without end; the tree shows this much of it.
constexpr int kMaxTreeDepth = 64;
constexpr int kMaxTreeLines = 4000;

const char* const kCreateTypes[] = {"OBJECT", "RECTANGLE", "TEXT",      "IMAGE",    "SHAPE",    "GRADIENT",
                                    "TEXTEDIT", "MOUSEAREA", "VIEWER", "SCROLLBAR", "LAYOUT"};

struct OptionBox {
    const char* label;
    uint32_t bit;
};
// A ticked box sets its bit in the viewer's serializeOptions, which SerializeAll and
// SerializeObject both read. SerializeObject also adds SAVE_NO_CHILDREN for a single object,
// whatever its box says.
const OptionBox kOptionBoxes[] = {{"NO SERIAL NUMBERS", SAVE_NO_SERIAL_NUMBERS},
                                  {"NO SCRIPTING DEBUG", SAVE_NO_SCRIPTS_DEBUG},
                                  {"NO SCRIPTING PERSISTENCE", SAVE_NO_SCRIPTING_PERSISTENCE},
                                  {"NO ZML TAGS, FIRST ZML IS ZOOM", SAVE_SIMPLIFIED},
                                  {"NO DESTROY OBJECT QUEUE", SAVE_NO_DESTROY_QUEUE},
                                  {"NO POSTED EVENT QUEUE", SAVE_NO_EVENT_QUEUE},
                                  {"NO POSTED ALARM QUEUE", SAVE_NO_ALARM_QUEUE},
                                  {"NO PRESSED OBJECTS", SAVE_NO_PRESSED_OBJECT},
                                  {"NO MOUSE STATE", SAVE_NO_MOUSE_STATE},
                                  {"NO KEYBOARD FOCUS", SAVE_NO_KEYBOARD_FOCUS},
                                  {"NO CHILDREN", SAVE_NO_CHILDREN}};

const char* yesNo(bool on)
{
    return on ? "true" : "false";
}

// A TEXT object with the id title gives "TEXT: title"; an empty id is replaced by a placeholder.
std::string label(const ZObject& object)
{
    return object.GetTag() + ": " + (object.GetId().empty() ? std::string("<unnamed>") : object.GetId());
}

// The instance is moved into the list first and then configured through back(), because the
// moved-from local must not be relied on for its contents any more.
void openInEditor(TextEditorInstance instance, const TextEditor::LanguageDefinition& language)
{
    std::list<TextEditorInstance>& instances = getTextEditorInstances();
    instances.push_back(std::move(instance));
    instances.back().editor.SetLanguageDefinition(language);
    getDebugTools().OpenTool("text_editor");
}

void openTextInEditor(const std::string& text)
{
    TextEditorInstance instance;
    instance.editor.SetText(text);
    openInEditor(std::move(instance), TextEditor::LanguageDefinition::XML());
}

// Over the scene and under the windows: drawn at once through the drawing interface.
void drawOutline(const ZObject& object, double r, double g, double b)
{
    // The corners run round the rectangle in the object's own space and are mapped one by one, so
    // the outline follows whatever shape the mapping gives. If one corner cannot be mapped,
    // nothing is drawn.
    const double w = object.renderWidth, h = object.renderHeight;
    Point2d corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (Point2d& corner : corners)
        if (!object.MapToScreen(&corner))
            return;
    // Edge i joins corner i to the next; (3 + 1) % 4 is 0, so the last edge closes the loop.
    Segment2d edges[4];
    for (int i = 0; i < 4; ++i)
        edges[i] = {corners[i], corners[(i + 1) % 4]};
    const Zoom* zoom = object.GetZoom();
    drawLines(edges, 4, zoom ? zoom->GetLineBrush() : nullptr, 5, r, g, b, 0.5);
    // The fill splits the four corners along the diagonal from 0 to 2: triangles 0, 1, 2 and 0, 2,
    // 3, which makes six points or twelve numbers.
    const double positions[12] = {corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y,
                                  corners[0].x, corners[0].y, corners[2].x, corners[2].y, corners[3].x, corners[3].y};
    cp_3d_drawTriangles(-1, nullptr, positions, 6, r, g, b, 0.2);
}

ImVec4 attributeColour(ZoomViewer::AttributeKind kind)
{
    switch (kind) {
    case ZoomViewer::AttributeKind::Modified: return ImVec4(1, 1, 0, 1);
    case ZoomViewer::AttributeKind::Custom: return ImVec4(1, 0, 1, 1);
    case ZoomViewer::AttributeKind::Default: break;
    }
    return ImVec4(1, 1, 1, 1);
}

void objectHeader(const ZoomViewer& viewer, const ZObject& object)
{
    ImGui::Text("Tag: %s", object.GetTag().c_str());
    ImGui::Text("ID: %s", object.GetId().empty() ? "<unnamed>" : object.GetId().c_str());
    Point2d origin = {0, 0};
    object.MapToScreen(&origin);
    ImGui::Text("Screen X: %f", origin.x);
    ImGui::Text("Screen Y: %f", origin.y);
    ImGui::Text("Generated Z-Order: %i", viewer.ZOrderIndex());
    ImGui::Text("Generated Width: %f", ZoomViewer::Width(object));
    ImGui::Text("Generated Height: %f", ZoomViewer::Height(object));
}

void readOnlyAttributes(const ZObject& object)
{
    for (const ZoomViewer::AttributeLine& line : ZoomViewer::AttributeLines(object, false))
        ImGui::TextColored(attributeColour(line.kind), "%s: %s", line.name.c_str(), line.value.c_str());
}

void editableAttributes(ZObject& object)
{
    // The lines are built anew each frame as copies, so committing a value inside the loop does
    // not disturb the walk.
    for (const ZoomViewer::AttributeLine& line : ZoomViewer::AttributeLines(object, true)) {
        ImGui::AlignTextToFramePadding();
        ImGui::TextColored(attributeColour(line.kind), "%s: ", line.name.c_str());
        ImGui::SameLine();
        char buffer[ZoomViewer::ATTRIBUTE_FIELD_SIZE];
        // One byte is kept for the terminator: a value of 1023 bytes is shown whole and can be
        // edited, one of 1024 is cut to 1023 and marked read-only.
        const size_t length = std::min(line.value.size(), sizeof buffer - 1);
        std::memcpy(buffer, line.value.data(), length);
        buffer[length] = '\0';
        const bool tooLarge = line.value.size() >= ZoomViewer::ATTRIBUTE_FIELD_SIZE;
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue;
        if (tooLarge)
            flags |= ImGuiInputTextFlags_ReadOnly;
        ImGui::SetNextItemWidth(-FLT_MIN);
        // The ## prefix keeps ImGui from drawing the name a second time while still giving each
        // field its own ID, as names do not repeat in the list.
        const std::string id = "##" + line.name;
        // While a field is being edited ImGui keeps the typed text itself, so refilling the buffer
        // from the object each frame does not wipe it. The text reaches the object only on Enter;
        // leaving the field in another way drops it.
        if (ImGui::InputText(id.c_str(), buffer, sizeof buffer, flags)) {
            ZoomViewer::CommitAttribute(object, line.name, buffer);
            // Enter ends the edit, so focus is handed back to the field just drawn; -1 means the
            // previous item.
            ImGui::SetKeyboardFocusHere(-1);
        }
        if (tooLarge && ImGui::IsItemHovered())
            ImGui::SetTooltip("Read only - property too large");
    }
}

void generatedValues(const ZObject& object)
{
    ImGui::Text("treeDepth: %i", object.GetDepth());
    ImGui::Text("treeTraversalIndex: %i", int(object.GetTreeOrderIndex()));
    ImGui::Text("focusFlag: %s", yesNo(object.GetFocusFlag()));
    ImGui::Text("renderX: %f", object.renderX);
    ImGui::Text("renderY: %f", object.renderY);
    ImGui::Text("renderWidth: %f", object.renderWidth);
    ImGui::Text("renderHeight: %f", object.renderHeight);
    ImGui::Text("explicitXFlag: %s", yesNo(object.explicitXFlag));
    ImGui::Text("explicitX: %f", object.explicitX);
    ImGui::Text("explicitYFlag: %s", yesNo(object.explicitYFlag));
    ImGui::Text("explicitY: %f", object.explicitY);
    ImGui::Text("explicitWidthFlag: %s", yesNo(object.explicitWidthFlag));
    ImGui::Text("explicitWidth: %f", object.explicitWidth);
    ImGui::Text("explicitHeightFlag: %s", yesNo(object.explicitHeightFlag));
    ImGui::Text("explicitHeight: %f", object.explicitHeight);
}

void eventHandlers(ZObject& object)
{
    // A handler that is sent its event may change the table: walk a copy of the records.
    const ZObject::HandlerMap handlers = object.GetEventHandlers();
    for (const auto& [name, handler] : handlers) {
        ImGui::Separator();
        const std::string line = "Handler Name: " + name;
        // A click on a handler's name sends its event for real, so its script can run and alter
        // the object being shown.
        if (ImGui::Selectable(line.c_str()))
            object.SendEvent(name, DispatchMode::UNICAST, 0, 0);
        ImGui::Indent();
        if (!handler->function.empty())
            ImGui::TextWrapped("Function Name: %s", handler->function.c_str());
        if (!handler->functionLabel.empty())
            ImGui::TextWrapped("Function Debug String: %s", handler->functionLabel.c_str());
        ImGui::TextUnformatted("Inline Script:");
        char id[64];
        // The record's address makes the ID distinct for each handler, since the visible part
        // before ## is empty.
        std::snprintf(id, sizeof id, "##inline_script_code_%p", static_cast<const void*>(handler.get()));
        // The field edits a copy that is taken afresh each frame; Enter commits and compiles it,
        // Ctrl+Enter adds a line.
        std::string script = handler->code;
        if (ImGui::InputTextMultiline(id, &script, ImVec2(-FLT_MIN, 50),
                                      ImGuiInputTextFlags_AllowTabInput | ImGuiInputTextFlags_EnterReturnsTrue |
                                          ImGuiInputTextFlags_CtrlEnterForNewLine))
            ZoomViewer::CommitInlineScript(object, *handler, script);
        ImGui::Unindent();
    }
}

void viewerTab(ZoomViewer& viewer, ZObject& object)
{
    // The header has its own child of fixed height, so it stays in place while the sections below
    // scroll in the second child.
    ImGui::BeginChild("header", ImVec2(0, 120));
    ImGui::Columns(2, "header_columns", true);
    objectHeader(viewer, object);
    ImGui::NextColumn();
    if (ImGui::Button("Serialize This & Children to Editor"))
        openTextInEditor(viewer.SerializeObject(object, false));
    if (ImGui::Button("Serialize Only This to Editor"))
        openTextInEditor(viewer.SerializeObject(object, true));
    ImGui::Text("Active in Hierarchy: %s", yesNo(object.IsActiveInHierarchy()));
    ImGui::Text("Visible in Hierarchy: %s", yesNo(object.IsVisibleInHierarchy()));
    ImGui::Text("Enabled in Hierarchy: %s", yesNo(object.IsEnabledInHierarchy()));
    ImGui::Text("Collidable in Hierarchy: %s", yesNo(object.IsCollidableInHierarchy()));
    ImGui::Columns(1);
    ImGui::EndChild();
    ImGui::Separator();

    ImGui::BeginChild("zoom_viewer");
    ZAttributeSet modified;
    object.GetModifiedAttributes(modified, false);
    modified.erase("id");
    char title[64];
    // ImGui makes the ID only from the ### part on, so "Attributes (3)###attributes" and
    // "Attributes (4)###attributes" are the same header, and it stays open when the count changes.
    // The count takes in neither defaults nor id, while the list below also shows defaults.
    std::snprintf(title, sizeof title, "Attributes (%lu)###attributes", static_cast<unsigned long>(modified.size()));
    if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Indent(1);
        editableAttributes(object);
        ImGui::Unindent(1);
    }
    if (ImGui::CollapsingHeader("Generated Values (14)", ImGuiTreeNodeFlags_DefaultOpen))
        generatedValues(object);
    std::snprintf(title, sizeof title, "Data (%lu)###data", static_cast<unsigned long>(object.GetData().size()));
    if (ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen))
        ImGui::TextWrapped("%s", object.GetData().c_str());
    std::snprintf(title, sizeof title, "Event Handlers (%lu)###handlers",
                  static_cast<unsigned long>(object.GetEventHandlers().size()));
    if (ImGui::CollapsingHeader(title))
        eventHandlers(object);
    ImGui::EndChild();
}

// Must be called inside the context menu, whose ID scope it needs to find the popup that
// contextMenu opened. The typed name lives in the viewer and so is offered again for the next
// object.
void createChildPopup(ZoomViewer& viewer, ZObject& object, bool& keepOpen)
{
    if (!ImGui::BeginPopup("create_child_type"))
        return;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Name:");
    ImGui::SameLine();
    ImGui::InputText("object_type", &viewer.newObjectName);
    for (const char* type : kCreateTypes)
        if (ImGui::Selectable(type)) {
            viewer.CreateChild(object, type);
            // The line has to be open, or the new child, now selected and due to be scrolled to,
            // would not be drawn.
            keepOpen = true;
            ImGui::CloseCurrentPopup();
        }
    ImGui::EndPopup();
}

// The parameter is a local copy for the checkbox to flip; the setter then runs on every frame the
// menu is drawn, with an unchanged value unless the box was clicked.
void flagBox(const char* name, bool value, void (ZObject::*set)(bool), ZObject& object)
{
    ImGui::Checkbox(name, &value);
    (object.*set)(value);
}

// Whether the menu is shown; keepOpen when it changed the line's children, which then show.
bool contextMenu(ZoomViewer& viewer, ZObject& object, const std::string& text, bool& keepOpen)
{
    char id[48];
    // The object's address keeps the menus of sibling lines apart. The popup attaches to the last
    // item drawn, so treeLine must call this function before it draws anything after the tree
    // node.
    std::snprintf(id, sizeof id, "attr_%p", static_cast<const void*>(&object));
    if (!ImGui::BeginPopupContextItem(id))
        return false;
    ImGui::TextUnformatted(text.c_str());
    if (ImGui::Selectable("Select This")) {
        viewer.SelectThis(object);
        ImGui::CloseCurrentPopup();
    }
    // DontClosePopups keeps this menu up, because the type popup is nested in it and would close
    // along with it.
    if (ImGui::Selectable("Create Child", false, ImGuiSelectableFlags_DontClosePopups))
        ImGui::OpenPopup("create_child_type");
    createChildPopup(viewer, object, keepOpen);
    if (ImGui::Selectable("Duplicate Object")) {
        viewer.Duplicate(object);
        keepOpen = true;
    }
    // treeTab carries the request out later; the calls up the recursion still use this object and
    // their copied child lists.
    if (ImGui::Selectable("Destroy Object"))
        viewer.RequestDestroy(object);
    if (ImGui::Selectable("Make Parent of Selected Object")) {
        viewer.MakeParentOfSelected(object);
        keepOpen = true;
    }
    flagBox("m_activeFlag", object.GetActiveFlag(), &ZObject::SetActiveFlag, object);
    flagBox("m_visibleFlag", object.GetVisibleFlag(), &ZObject::SetVisibleFlag, object);
    flagBox("m_collidableFlag", object.GetCollidableFlag(), &ZObject::SetCollidableFlag, object);
    flagBox("m_enabledFlag", object.GetEnabledFlag(), &ZObject::SetEnabledFlag, object);
    ImGui::EndPopup();
    return true;
}

// Draws one object and recurses into its children, sharing one line count over the whole tree.
// Past the limit a call only counts itself, so the children of such a line are neither visited nor
// counted.
void treeLine(ZoomViewer& viewer, ZObject& object, int depth, int& lines)
{
    if (++lines > kMaxTreeLines)
        return;
    // The request is served once, when its line is reached; while a closed parent hides the line,
    // it stays pending.
    if (viewer.ScrollRequest() == object.GetSerialNumber()) {
        ImGui::SetScrollHereY(0.5f);
        viewer.ClearScrollRequest();
    }
    const std::string text = label(object);
    // The root and the lines from depth 2 down start open, those at depth 1 closed. The tree thus
    // first shows the root's children alone, and opening one of them unfolds its subtree.
    // ImGuiCond_Once lets the user's own folding stand afterwards.
    if (depth != 1)
        ImGui::SetNextItemOpen(true, ImGuiCond_Once);
    const bool selected = viewer.SelectedSerial() == object.GetSerialNumber();
    ImGui::PushStyleColor(ImGuiCol_Header, IM_COL32(255, 0, 150, 128));
    ImGui::PushStyleColor(ImGuiCol_Text,
                          object.GetActiveFlag() ? IM_COL32(255, 255, 255, 255) : IM_COL32(128, 128, 128, 255));
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow;
    if (object.GetChildren().empty())
        flags |= ImGuiTreeNodeFlags_Bullet;
    if (selected)
        flags |= ImGuiTreeNodeFlags_Selected;
    // Taken before the node is drawn: an open node pushes its ID, and the same pointer would then
    // hash to another value that does not name this line.
    const ImGuiID lineId = ImGui::GetID(static_cast<const void*>(&object));
    const bool open = ImGui::TreeNodeEx(static_cast<const void*>(&object), flags, "%s", text.c_str());
    // Both colours come off here so that the menu and the tooltip keep the normal ones.
    ImGui::PopStyleColor(2);
    // Has to be asked before contextMenu draws items of its own, since it refers to the last item.
    const bool hovered = ImGui::IsItemHovered();
    bool keepOpen = false;
    const bool menuShown = contextMenu(viewer, object, text, keepOpen);
    // Writes the node's stored open state, which takes effect when the line is next drawn; open
    // already holds this frame's answer.
    if (keepOpen)
        ImGui::GetStateStorage()->SetInt(lineId, 1);
    if (!menuShown && hovered) {
        ImGui::BeginTooltip();
        objectHeader(viewer, object);
        ImGui::Separator();
        readOnlyAttributes(object);
        ImGui::EndTooltip();
        drawOutline(object, 0, 250.0 / 255, 250.0 / 255);
    }
    // TreeNodeEx pushed a level only if it returned true, so a closed line must leave without
    // TreePop.
    if (!open)
        return;
    // The root is depth 0, so lines at depth 63 are the last drawn, and an open one with children
    // gets a note instead of them.
    if (depth + 1 < kMaxTreeDepth) {
        // A line's menu may add, move or destroy objects: walk a copy of the children.
        const std::vector<ZObject*> children = object.GetChildren();
        for (ZObject* child : children)
            treeLine(viewer, *child, depth + 1, lines);
    } else if (!object.GetChildren().empty()) {
        ImGui::TextDisabled("... deeper lines not shown");
    }
    ImGui::TreePop();
}

void treeTab(ZoomViewer& viewer, Zoom& target)
{
    ImGui::BeginChild("tree_child");
    int lines = 0;
    treeLine(viewer, target.Root(), 0, lines);
    if (lines > kMaxTreeLines)
        ImGui::TextDisabled("... %d more lines not shown", lines - kMaxTreeLines);
    ImGui::EndChild();
    viewer.ProcessDestroyRequest();
}

void zmlListTab(const Zoom& target)
{
    for (const auto& project : target.Projects()) {
        const std::string& path = project->GetOriginalFilename();
        // Every node below is called "document", so the project's address keeps their open states
        // apart.
        ImGui::PushID(project.get());
        if (ImGui::TreeNodeEx("document", ImGuiTreeNodeFlags_Framed, "%s", path.c_str())) {
            if (ImGui::Button("Open XML"))
                openInEditor(TextEditorInstance(path.c_str()), TextEditor::LanguageDefinition::XML());
            ImGui::SameLine();
            if (ImGui::Button("Open Lua")) {
                // The Lua file is looked for from the document's own directory, not from the asset
                // path shown below.
                const std::string lua = getFileDirectory(path.c_str()) + cp_path("/") + project->GetDefaultLuaFile();
                openInEditor(TextEditorInstance(lua.c_str()), TextEditor::LanguageDefinition::Lua());
            }
            ImGui::Text("Asset Path: %s", project->GetDirectory().c_str());
            ImGui::Text("Version Number: %f", project->GetVersion());
            ImGui::Text("Default TTFont: %s", project->GetDefaultTTFont().c_str());
            ImGui::Text("Default Lua File: %s", project->GetDefaultLuaFile().c_str());
            ImGui::TextWrapped("Data: %s", project->GetText().c_str());
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

void optionsTab(ZoomViewer& viewer)
{
    for (const OptionBox& box : kOptionBoxes)
        ImGui::CheckboxFlags(box.label, &viewer.serializeOptions, box.bit);
    if (ImGui::Button("Set Defaults"))
        viewer.serializeOptions = ZoomViewer::DEFAULT_SERIALIZE_OPTIONS;
    ImGui::SameLine();
    // This sets all 32 bits, those without a box too.
    if (ImGui::Button("Set All Checked"))
        viewer.serializeOptions = ~0u;
    ImGui::SameLine();
    if (ImGui::Button("Set None Checked"))
        viewer.serializeOptions = 0;
}

} // namespace

void setZoomViewerTarget(Zoom* root)
{
    getZoomViewer().SetTarget(root ? root : &getCommonZoom());
}

bool zoomViewerHandleEvent(const CP_EVENT& event)
{
    return getZoomViewer().HandleEvent(event);
}

void zoomViewerDBToolCallback(bool* open)
{
    // Static, so the window takes one position from the shared placement the first time and later
    // frames reuse it.
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    ZoomViewer& viewer = getZoomViewer();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(640, 600), ImGuiCond_Once);
    ImGui::Begin("Zoom Viewer", open, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::Checkbox("Grab Mouse Input", &viewer.grabSetting);
    // Adds no item, so the hover test below still refers to the checkbox.
    viewer.grabFlag = viewer.grabSetting;
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Left/Right Mouse Button: Adjust Z-Order\nArrow Key: Move 5\nAlt+Arrow Key: Move 1\n"
                          "Shift+Arrow Key: Move 20");
    Zoom* target = viewer.Target();
    ImGui::SameLine();
    ImGui::TextUnformatted("|");
    ImGui::SameLine();
    if (ImGui::Button("Serialize All to Text Editor"))
        openTextInEditor(viewer.SerializeAll());
    ImGui::SameLine();
    ImGui::TextUnformatted("|");
    ImGui::SameLine();
    // In the second branch the button is tested before target, so it is drawn even without one; a
    // click then does nothing.
    if (target && target->IsPaused()) {
        if (ImGui::Button("Resume Scripting"))
            target->Resume();
    } else if (ImGui::Button("Pause Scripting") && target) {
        target->Pause();
    }
    ZObject* selected = viewer.Selected();
    if (ImGui::BeginTabBar("tabbar")) {
        if (ImGui::BeginTabItem("Viewer")) {
            if (selected)
                viewerTab(viewer, *selected);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Object Tree")) {
            if (target)
                treeTab(viewer, *target);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("ZML List")) {
            if (target)
                zmlListTab(*target);
            ImGui::EndTabItem();
        }
        if (ImGui::BeginTabItem("Serialize Options")) {
            optionsTab(viewer);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    // Looked up again: the tree's menu may have destroyed it.
    if ((selected = viewer.Selected()))
        drawOutline(*selected, 1, 0, 150.0 / 255);
    // ImGui wants End whatever Begin returned, so that result is not looked at here.
    ImGui::End();
}
