// The inspector of a scripted-interface root ("zoom_viewer"): what it has selected, and the
// edits it makes to the tree. The window draws from this state and the input hook picks and
// moves objects through it. The selection is kept as a serial number and looked up each time,
// so an object destroyed elsewhere simply stops being selected. Game thread only.
#pragma once

#include "platform/input/cp_event.h"

#include <cstdint>
#include <string>
#include <vector>

class ZObject;
class Zoom;
struct ZObjectEventHandler;

class ZoomViewer {
public:
    // Every option bit but "no ZML tags" and "no children".
    static constexpr uint32_t DEFAULT_SERIALIZE_OPTIONS = 1015;
    // Values this long or longer are shown read-only, cut to one less.
    static constexpr size_t ATTRIBUTE_FIELD_SIZE = 1024;

    enum class AttributeKind { Default, Modified, Custom };
    struct AttributeLine {
        std::string name;
        std::string value;
        AttributeKind kind;
    };

    // The root inspected; the selection is dropped.
    void SetTarget(Zoom* root);
    Zoom* Target() const { return target; }

    // Null when nothing is selected or the object is gone.
    ZObject* Selected() const;
    uint32_t SelectedSerial() const { return selectedSerial; }
    void Select(ZObject* object);
    int ZOrderIndex() const { return zOrderIndex; }

    // The input hook: while grabbing, a button picks the object under the pointer (repeated
    // clicks walk the stack of objects there) and the arrow keys move the selected one.
    bool HandleEvent(const CP_EVENT& event);

    // The tree's context menu.
    void SelectThis(ZObject& object);
    ZObject* CreateChild(ZObject& parent, const std::string& typeName);
    ZObject* Duplicate(ZObject& object);
    void RequestDestroy(const ZObject& object) { destroyRequest = SerialOf(object); }
    // After the tree is drawn, so that no line of it refers to the destroyed object.
    void ProcessDestroyRequest();
    void MakeParentOfSelected(ZObject& parent);
    // The serial number of the line to scroll to once, or 0; taking it clears it.
    uint32_t ScrollRequest() const { return scrollRequest; }
    void ClearScrollRequest() { scrollRequest = 0; }

    // All declared attributes or only those off their defaults, then the custom ones, in byte
    // order of their names, without "id".
    static std::vector<AttributeLine> AttributeLines(const ZObject& object, bool all);
    // A declared attribute takes the text when it parses; a custom one takes it as it is;
    // anything else is dropped.
    static void CommitAttribute(ZObject& object, const std::string& name, const std::string& text);
    // The handler's script and the code compiled from it (empty when it does not compile; the
    // root reports why).
    static void CommitInlineScript(ZObject& object, ZObjectEventHandler& handler, const std::string& script);

    std::string SerializeAll() const;
    // The object's element (and its subtree unless onlyThis) with the indentation of its
    // first line taken off every line.
    std::string SerializeObject(const ZObject& object, bool onlyThis) const;
    static std::string Dedent(const std::string& text);

    // The width and height the object was laid out with: an explicit value, else its own size.
    static double Width(const ZObject& object);
    static double Height(const ZObject& object);

    uint32_t serializeOptions = DEFAULT_SERIALIZE_OPTIONS;
    // The checkbox, and what the hook obeys: set from the checkbox each frame the window is
    // drawn, cleared by a handled button, so a closed window grabs nothing once clicked past.
    bool grabSetting = true;
    bool grabFlag = false;
    std::string newObjectName = "NEW OBJECT";

private:
    static uint32_t SerialOf(const ZObject& object);
    // The active and visible objects at a world point, topmost first.
    std::vector<ZObject*> ObjectsAt(double worldX, double worldY) const;
    bool MoveSelected(const CP_EVENT& event);

    Zoom* target = nullptr;
    uint32_t selectedSerial = 0;
    int zOrderIndex = 0;
    uint32_t destroyRequest = 0;
    uint32_t scrollRequest = 0;
};

ZoomViewer& getZoomViewer();

// Points the inspector at a root; null means the global root.
void setZoomViewerTarget(Zoom* root);
// The tool's window.
void zoomViewerDBToolCallback(bool* open);
// The common input handler's hook, after the registry's: true when consumed.
bool zoomViewerHandleEvent(const CP_EVENT& event);
