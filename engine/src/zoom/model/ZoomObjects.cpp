// Creating objects by type name, from document elements, by duplication; destroying them at
// once or after a delay; moving them to another parent.
#include "Zoom.h"

#include "DocumentBudget.h"

#include "zoom/widgets/ZGradient.h"
#include "zoom/widgets/ZImage.h"
#include "zoom/widgets/ZLayout.h"
#include "zoom/widgets/ZMouseArea.h"
#include "zoom/widgets/ZRectangle.h"
#include "ZScene.h"
#include "zoom/widgets/ZScrollBar.h"
#include "zoom/widgets/ZShape.h"
#include "zoom/widgets/ZText.h"
#include "zoom/widgets/ZTextEdit.h"
#include "zoom/widgets/ZViewer.h"
#include "ZmlProject.h"
#include "zmlText.h"

#include "core/workShare.h"
#include "platform/cp_assert.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <strings.h>

namespace pt = boost::property_tree;

namespace {

// The work reading an element counts at least: the meter is asked every sixteen elements read.
constexpr uint64_t kStepsPerElement = 256;

// The classes objects are made of, by the type names of documents and scripts.
struct ZClass {
    const char* name;
    ZObject* (*make)();
    void (*copy)(ZObject& to, const ZObject& from);
};

// Copies with the class's own Copy when the source is of the class (a tag names the class a
// duplicate is made of), else as a plain object.
template <class T>
void copyAs(ZObject& to, const ZObject& from)
{
    if (const auto* source = dynamic_cast<const T*>(&from))
        static_cast<T&>(to).Copy(*source);
    else
        to.Copy(from);
}

template <class T>
ZClass classEntry(const char* name)
{
    return {name, []() -> ZObject* { return new T(); }, copyAs<T>};
}

const ZClass kClasses[] = {
    classEntry<ZObject>("OBJECT"),
    classEntry<ZShape>("SHAPE"),
    classEntry<ZRectangle>("RECTANGLE"),
    classEntry<ZText>("TEXT"),
    classEntry<ZTextEdit>("TEXTEDIT"),
    classEntry<ZMouseArea>("MOUSEAREA"),
    classEntry<ZViewer>("VIEWER"),
    classEntry<ZScrollBar>("SCROLLBAR"),
    classEntry<ZLayout>("LAYOUT"),
    classEntry<ZImage>("IMAGE"),
    classEntry<ZGradient>("GRADIENT"),
    classEntry<ZScene>("SCENE"),
};

const ZClass* classNamed(const std::string& name)
{
    for (const ZClass& entry : kClasses)
        if (strcasecmp(name.c_str(), entry.name) == 0)
            return &entry;
    return nullptr;
}

// The attributes a created object of a type gets when its creator gives none.
std::vector<std::pair<const char*, const char*>> defaultAttributes(const std::string& typeName)
{
    std::vector<std::pair<const char*, const char*>> attributes = {{"width", "256"}, {"height", "256"}};
    auto is = [&](const char* type) { return strcasecmp(typeName.c_str(), type) == 0; };
    if (is("SHAPE")) {
        attributes.insert(attributes.end(), {{"color", "rgba(255, 255, 255, 128)"},
                                             {"borderColor", "white"},
                                             {"polygon", "M 128,0 256,128 128,256 0,128 Z"}});
    } else if (is("RECTANGLE")) {
        attributes.insert(attributes.end(), {{"color", "rgba(255, 255, 255, 128)"}, {"borderColor", "white"}});
    } else if (is("GRADIENT")) {
        attributes.push_back(
            {"gradient", "[position:0.0; color:'rgba(255, 255, 255, 128)'][position:1.0; color:'white']"});
    } else if (is("TEXT")) {
        attributes.insert(attributes.end(),
                          {{"color", "white"},
                           {"text", "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Integer ne."},
                           {"pointSize", "40"},
                           {"wordWrapFlag", "TRUE"}});
    } else if (is("TEXTEDIT")) {
        attributes.insert(attributes.end(),
                          {{"color", "white"}, {"text", ""}, {"pointSize", "40"}, {"wordWrapFlag", "TRUE"}});
    } else if (is("VIEWER")) {
        attributes.insert(attributes.end(), {{"contentWidth", "512"}, {"contentHeight", "512"}});
    } else if (is("SCROLLBAR")) {
        attributes.insert(attributes.end(), {{"size", "0.25"}, {"position", "0.25"}});
    }
    return attributes;
}

// The number of ancestors of an object below the root object.
int depthBelowRoot(const ZObject& object)
{
    int depth = 0;
    for (const ZObject* p = object.GetParent(); p && p->GetParent(); p = p->GetParent())
        ++depth;
    return depth;
}

bool isInSubtree(const ZObject& candidate, const ZObject& top)
{
    for (const ZObject* p = &candidate; p; p = p->GetParent())
        if (p == &top)
            return true;
    return false;
}

} // namespace

std::vector<std::string> Zoom::ElementKinds()
{
    std::vector<std::string> kinds;
    for (const ZClass& entry : kClasses)
        kinds.push_back(entry.name);
    return kinds;
}

ZObject* Zoom::AddZmlElements(ZmlProject* project, ZObject* parent, const std::string& elementName,
                              const std::string& data, const pt::ptree& element, int depth, bool loadScripts)
{
    // What is said of an element, also of one of no kind, is its document's.
    const LogScope scope(this, project);
    meter.Switch(project ? project->Budget().get() : nullptr);
    if (GivesWayToQuit() || !workGoesOn(kStepsPerElement) || (project && project->Budget()->Refused()))
        return nullptr;
    const ZClass* type = classNamed(elementName);
    if (!type) {
        if (elementName != "<xmlcomment>")
            Print("UNKNOWN TYPE (%s)\n", elementName.c_str());
        return nullptr;
    }
    // A document's elements were counted before it was read (Load); what scripts make is
    // bounded by their own limits (SCRIPT_OBJECT_LIMIT).
    ZObject* object = type->make();
    if (readingDocument)
        object->ReadFrom(project);
    parent->AddChild(object);
    try {
        object->Init(this, project, parent, data, element.get_child_optional("<xmlattr>").get_ptr(), depth);
    } catch (...) {
        // Made in part, it is not yet its document's, and the undo of a refused load would not
        // know it for one of that load's.
        parent->RemoveChild(object);
        Bury(object);
        throw;
    }
    for (const auto& [name, child] : element) {
        if (name == "<xmlattr>" || name == "ScriptsDebug")
            continue;
        if (name == "Scripts") {
            if (loadScripts)
                object->LoadScripts(child);
            continue;
        }
        AddZmlElements(project, object, name, trimText(child.data()), child, depth + 1, loadScripts);
    }
    return object;
}

ZObject* Zoom::CreateObject(const std::string& typeName, const std::string& id, ZObject* parent,
                            const std::map<std::string, std::string>* attributes)
{
    if (projects.empty()) {
        Print("ERROR: Failed to create object.  Must load a ZML/XML project first.\n");
        return nullptr;
    }
    pt::ptree element;
    pt::ptree& attributeNode = element.put_child("<xmlattr>", pt::ptree());
    attributeNode.push_back({"id", pt::ptree(id)});
    if (attributes) {
        for (const auto& [name, value] : *attributes)
            attributeNode.push_back({name, pt::ptree(value)});
    } else {
        for (const auto& [name, value] : defaultAttributes(typeName))
            attributeNode.push_back({name, pt::ptree(value)});
    }
    // Scripts and the developers' viewer create objects, never a document.
    const ScriptSetScope script(this);
    ZObject* object = AddZmlElements(projects.front().get(), parent ? parent : &root, typeName, "", element, 0, true);
    if (object) {
        TopUpSprites();
        object->Update(true, true);
    }
    return object;
}

ZObject* Zoom::DuplicateObject(ZObject* source, bool freshVariables, bool updateNow, ZObject* parent, bool attach)
{
    if (!source)
        return nullptr;
    const ZClass* type = classNamed(source->GetTag());
    if (!type) {
        Print("DuplicateObject UNKNOWN TYPE (%s)\n", source->GetTag().c_str());
        return nullptr;
    }
    CP_ASSERT(parent != nullptr);
    ZObject* copy = type->make();
    type->copy(*copy, *source);
    copy->SetParentPointer(parent);
    copy->SetSerialNumber(NewSerialNumber());
    for (const auto& [name, handler] : copy->GetEventHandlers())
        RegisterEventHandler(name, copy);
    if (!freshVariables)
        copy->Lua_CopyVariableENV(*source);
    for (size_t i = 0; i < source->GetChildren().size(); ++i)
        if (ZObject* child = DuplicateObject(source->GetChildren()[i], freshVariables, updateNow, copy, false))
            copy->AddChild(child);
    if (attach) {
        parent->AddChild(copy);
        if (updateNow)
            parent->Update(true, true);
        else
            parent->NotifyUpdate();
    }
    copy->SetDepth(depthBelowRoot(*copy));
    return copy;
}

ZObject* Zoom::Instantiate(ZObject* source, bool freshVariables, bool updateNow)
{
    if (!source || !source->GetParent())
        return nullptr;
    ZObject* copy = DuplicateObject(source, freshVariables, updateNow, source->GetParent(), true);
    if (copy) {
        copy->SendEvent("OnInstantiate", DispatchMode::BROADCAST, 0, 0);
        copy->SendEvent("OnAwake", DispatchMode::BROADCAST, 0, 0);
    }
    return copy;
}

void Zoom::DestroyObject(ZObject* object, double delay)
{
    if (!object || object->GetZoom() != this)
        return;
    if (object == &root) {
        // The root object lives as long as the interface; Reset clears it.
        Print("Error: the root object cannot be destroyed\n");
        return;
    }
    if (delay <= 0) {
        DestroyNow(object);
        return;
    }
    auto [entry, added] = destroyQueue.emplace(object->GetSerialNumber(), delay);
    if (!added && delay < entry->second)
        entry->second = delay;
}

void Zoom::DestroyNow(ZObject* object)
{
    BusyScope scope(*this);
    ZObject* parent = object->GetParent();
    object->SendEvent("OnDestroy", DispatchMode::BROADCAST, 0, 0);
    object->Clear(false);
    if (parent) {
        parent->RemoveChild(object);
        Bury(object);
        parent->Update(true, true);
    }
}

bool Zoom::ProcessDestroyQueue(double step)
{
    std::vector<uint32_t> due;
    for (auto it = destroyQueue.begin(); it != destroyQueue.end();) {
        it->second -= step;
        if (it->second < 0) {
            due.push_back(it->first);
            it = destroyQueue.erase(it);
        } else {
            ++it;
        }
    }
    // In serial-number order, so the handlers of the destroyed objects run in the same
    // order every time.
    std::sort(due.begin(), due.end());
    for (uint32_t serial : due)
        if (ZObject* object = LookUpBySerialNumber(serial); object && object != &root)
            DestroyNow(object);
    return !due.empty();
}

void Zoom::SetParent(ZObject* object, ZObject* newParent, bool updateNow)
{
    if (!object || !newParent || object == newParent)
        return;
    if (isInSubtree(*newParent, *object)) {
        Print("Error: SetParent would move an object below itself (%s)\n", object->GetId().c_str());
        return;
    }
    ZObject* oldParent = object->GetParent();
    if (oldParent)
        oldParent->RemoveChild(object);
    newParent->AddChild(object);
    object->SetParentPointer(newParent);
    object->AdoptParentProject();
    treeOrderStale = true;
    for (ZObject* changed : {newParent, oldParent}) {
        if (!changed)
            continue;
        if (updateNow)
            changed->Update(true, true);
        else
            changed->NotifyUpdate();
    }
}
