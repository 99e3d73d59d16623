// Reading interface documents into the tree and writing the tree back: the simplified layout
// of SAVE and the full state of SERIALIZE, with the scripting state and the queues.
#include "Zoom.h"

#include "DocumentBudget.h"
#include "ZmlProject.h"
#include "zmlSections.h"
#include "zmlText.h"
#include "zoom/scripting/zoomChunks.h"

#include "core/formats/base64.h"
#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "core/formats/treeNesting.h"
#include "core/formats/xmlDoor.h"
#include "platform/input/cp_input.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <lua.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <strings.h>
#include <utility>
#include <vector>

namespace pt = boost::property_tree;

namespace {

// Instructions a saved scripting state may take to read: far more than any real one needs,
// and a text that loops is stopped.
constexpr int RESTORE_INSTRUCTION_BUDGET = 100'000'000;

void onRestoreBudgetSpent(lua_State* L, lua_Debug*)
{
    lua_pushliteral(L, "the saved scripting state takes too long to read");
    lua_error(L);
}

std::string attribute(const pt::ptree& element, const char* name, const std::string& fallback = "")
{
    return element.get<std::string>(std::string("<xmlattr>.") + name, fallback);
}

// A numeric attribute; 0 when it is absent or does not read.
double numberAttribute(const pt::ptree& element, const char* name)
{
    double value = 0;
    return parseNumber(attribute(element, name), &value) ? value : 0;
}

uint32_t unsignedAttribute(const pt::ptree& element, const char* name)
{
    uint32_t value = 0;
    return parseUnsigned(attribute(element, name), &value) ? value : 0;
}

int32_t intAttribute(const pt::ptree& element, const char* name)
{
    int32_t value = 0;
    return parseInt(attribute(element, name), &value) ? value : 0;
}

// A character reference to zero ("&#0;") reads into a value, but no document can hold the
// character itself: a tree that carries one could be loaded but never saved and loaded again.
bool holdsZero(const pt::ptree& tree)
{
    if (tree.data().find('\0') != std::string::npos)
        return true;
    for (const auto& entry : tree)
        if (holdsZero(entry.second))
            return true;
    return false;
}

int lineOf(const std::string& text, size_t offset)
{
    return int(std::count(text.begin(), text.begin() + long(std::min(offset, text.size())), '\n')) + 1;
}

// One alarm element: its four attributes are required.
bool readAlarm(const pt::ptree& element, Alarm* alarm, std::string* error)
{
    auto text = element.get_optional<std::string>("<xmlattr>.text");
    std::string mode = attribute(element, "dispatchMode");
    uint32_t mask = 0;
    if (!text) {
        *error = "no text";
        return false;
    }
    if (!parseNumber(attribute(element, "delay"), &alarm->delay)) {
        *error = "a delay that is not a number";
        return false;
    }
    if (!dispatchModeFromName(mode, &alarm->dispatchMode)) {
        *error = "unknown dispatch mode \"" + mode + "\"";
        return false;
    }
    int32_t signedMask = 0;
    if (parseUnsigned(attribute(element, "statusMask"), &mask))
        alarm->statusMask = mask;
    else if (parseInt(attribute(element, "statusMask"), &signedMask))
        alarm->statusMask = uint32_t(signedMask);
    else {
        *error = "a status mask that is not a number";
        return false;
    }
    alarm->text = *text;
    return true;
}

void appendLine(std::string& text, int indent, const std::string& line)
{
    text.append(size_t(indent), '\t');
    text += line;
    text += '\n';
}

std::string quoted(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + escapeAttribute(value) + "\"";
}

// Every line ends with CR LF.
std::string withCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

bool Zoom::Load(const char* path, bool scrambled, bool loadScripts)
{
    // What a document's content sizes may be more than the system gives: it is refused then, as
    // a document that does not read is, and the game goes on.
    try {
        return LoadDocument(path, scrambled, loadScripts);
    } catch (const std::bad_alloc&) {
        Print("Error: the document %s needs more memory than there is to be read\n", path);
        return false;
    }
}

bool Zoom::LoadDocument(const char* path, bool scrambled, bool loadScripts)
{
    BusyScope scope(*this);
    // A load is a window of its own, and the frame after it another.
    meter.BeginWindow(true);
    frameOpen = false;
    Print("Attempting to load config \"%s\"\n", path);
    Print("Please stand by...\n");

    std::stringstream stream;
    bool tooLarge = false;
    if (scrambled) {
        if (!readDescrambledFile(path, stream)) {
            Print("File does not exist (%s)\n", path);
            if (cp_contentFileExists(cp_path(path).c_str()))
                cp_contentFault(path, "Interface: the document %s cannot be read\n", path);
            return false;
        }
    } else {
        std::vector<char> bytes;
        // A document larger than any is refused before it is read.
        if (!cp_readFile(cp_path(path).c_str(), bytes, size_t(DocumentBudget::kBytes))) {
            if (errno != EFBIG) {
                Print("Error: the document %s cannot be read (%s)\n", path, std::strerror(errno));
                return false;
            }
            tooLarge = true;
        }
        stream.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::string xml = stream.str();
    pt::ptree document;
    XmlRefusal refusal;
    if (tooLarge)
        refusal.kind = XmlRefusal::TOO_LARGE;
    else
        refusal = readXmlThroughDoor(XmlReader::INTERFACE, xml, document);
    switch (refusal.kind) {
    case XmlRefusal::NONE:
        break;
    case XmlRefusal::TOO_LARGE:
        Print("Error: Load XML format failed (%s: larger than %llu bytes)\n", path,
              static_cast<unsigned long long>(DocumentBudget::kBytes));
        cp_contentFault(path, "Interface: the document %s is larger than %llu bytes\n", path,
                        static_cast<unsigned long long>(DocumentBudget::kBytes));
        return false;
    case XmlRefusal::TOO_DEEP:
        Print("Error: Load XML format failed (%s(%d): nested more than %d elements deep)\n", path,
              lineOf(xml, refusal.offset), MAX_TREE_NESTING);
        cp_contentFault(path, "Interface: the document %s is nested more than %d elements deep at line %d\n", path,
                        MAX_TREE_NESTING, lineOf(xml, refusal.offset));
        return false;
    case XmlRefusal::TOO_MANY_ELEMENTS:
        Print("Error: Load XML format failed (%s: more than %llu elements)\n", path,
              static_cast<unsigned long long>(DocumentBudget::kElements));
        cp_contentFault(path, "Interface: the document %s holds more than %llu elements\n", path,
                        static_cast<unsigned long long>(DocumentBudget::kElements));
        return false;
    case XmlRefusal::NOT_XML:
        Print("Error: Load XML format failed (%s(%lu): %s)\n", path, static_cast<unsigned long>(refusal.line),
              refusal.message.c_str());
        cp_contentFault(path, "Interface: the document %s is no XML (line %lu: %s)\n", path,
                        static_cast<unsigned long>(refusal.line), refusal.message.c_str());
        return false;
    case XmlRefusal::NO_MEMORY:
        throw std::bad_alloc();
    }
    if (holdsZero(document)) {
        Print("Error: Load XML format failed (%s: a value holds the character zero)\n", path);
        cp_contentFault(path, "Interface: the document %s holds the character zero\n", path);
        return false;
    }
    auto zoomElement = document.get_child_optional("ZOOM");
    if (!zoomElement) {
        Print("Error: Invalid ZML file (%s: no ZOOM element)\n", path);
        cp_contentFault(path, "Interface: the document %s has no ZOOM element\n", path);
        return false;
    }

    deserialized = false;
    savedMouseState = SavedMouseState();
    const size_t firstProject = projects.size();
    std::vector<std::unique_ptr<ZmlProject>> refused;
    // A load that fails is undone by burying what it made: the room for them is taken first, so
    // that no allocation stands between a document refused for want of memory and its removal.
    buried.reserve(buried.size() + DocumentBudget::kElements);
    const bool wasReading = std::exchange(readingDocument, true);
    bool read = false;
    bool withoutMemory = false;
    try {
        read = AddZmlToSceneGraph(path, *zoomElement, nullptr, loadScripts, refused);
    } catch (const std::bad_alloc&) {
        withoutMemory = true;
    }
    readingDocument = wasReading;
    // A refused load is undone before it says why: a line asks for memory too, and one the
    // system did not give would leave the tree with what the load made.
    if (!read || RefusedSince(firstProject)) {
        UndoLoad(firstProject, refused);
        if (withoutMemory)
            Print("Error: the document %s needs more memory than there is to be read\n", path);
        Print("Error: Failed to load ZOOM ZML\n");
        cp_contentFault(path, "Interface: the document %s is refused (see zoomlog.txt)\n", path);
        return false;
    }
    // What its elements build may ask for more memory than there is: the document is refused
    // then, as one that does not read, and its fallback shows.
    try {
        Print("Load completed!\n");
        RebuildAllSprites();
        RefreshSpritesIfRebuilt();
        if (!deserialized) {
            root.SendEvent("OnLoad", DispatchMode::BROADCAST, 0, 0);
            root.SendEvent("OnAwake", DispatchMode::BROADCAST, 0, 0);
        }
        FlushStatusChanges();
        root.Update(true, true);
        FlushStatusChanges();
    } catch (const std::bad_alloc&) {
        withoutMemory = true;
        for (size_t i = firstProject; i < projects.size(); ++i)
            projects[i]->Budget()->Refuse();
    }
    if (RefusedSince(firstProject)) {
        UndoLoad(firstProject, refused);
        if (withoutMemory)
            Print("Error: the document %s needs more memory than there is to be shown\n", path);
        cp_contentFault(path, "Interface: the document %s is refused (see zoomlog.txt)\n", path);
        return false;
    }
    if (savedMouseState.present)
        ReplayMouseState();
    return true;
}

bool Zoom::RefusedSince(size_t firstProject) const
{
    for (size_t i = firstProject; i < projects.size(); ++i)
        if (projects[i]->Budget()->Refused())
            return true;
    return false;
}

// A load that failed part way leaves the tree as it found it: the objects of the documents
// it read go again, and so do their records.
void Zoom::UndoLoad(size_t firstProject, std::vector<std::unique_ptr<ZmlProject>>& refused)
{
    auto isNew = [&](const ZmlProject* project) {
        for (size_t i = firstProject; i < projects.size(); ++i)
            if (projects[i].get() == project)
                return true;
        for (const auto& record : refused)
            if (record.get() == project)
                return true;
        return false;
    };
    for (size_t i = 0; i < root.GetChildren().size();) {
        ZObject* child = root.GetChildren()[i];
        if (!isNew(child->GetProject())) {
            ++i;
            continue;
        }
        child->Clear(false);
        root.RemoveChild(child);
        Bury(child);
    }
    projects.erase(projects.begin() + long(firstProject), projects.end());
    refused.clear();
}

void Zoom::ReplayMouseState()
{
    const int x = int(ToScreenX(savedMouseState.worldX));
    const int y = int(ToScreenY(savedMouseState.worldY));
    cp_setMousePos(x, y);
    const auto pressed = uint32_t(cp_getMouseButtons());
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t button = 1u << bit;
        if ((pressed & button) == (savedMouseState.buttonMask & button))
            continue;
        CP_EVENT event = {};
        event.type = (pressed & button) ? CP_EVENT_BUTTONDOWN : CP_EVENT_BUTTONUP;
        event.mods = int32_t(button);
        event.x = int16_t(x);
        event.y = int16_t(y);
        root.HandleInputEvent(event);
    }
}

bool Zoom::AddZmlToSceneGraph(const char* path, const pt::ptree& element, const ZmlProject* outer, bool loadScripts,
                              std::vector<std::unique_ptr<ZmlProject>>& refused)
{
    const bool outermost = !outer;
    const auto versionText = element.get_optional<std::string>("<xmlattr>.version");
    double version = 0;
    if (!versionText || !parseNumber(*versionText, &version)) {
        Print("Error: Invalid ZML file (%s: %s)\n", path, versionText ? "the version is not a number" : "no version");
        return false;
    }
    if (version != 1) {
        Print("Error: Invalid ZML file version number [file(%f) framework(%f)]\n", version, 1.0);
        return false;
    }
    const std::string defaultTTFont = attribute(element, "defaultTTFont");
    const std::string defaultLuaFile = attribute(element, "defaultLuaFile");
    const std::string directory = getFileDirectory(path);
    // A document loaded without scripts runs no code at all, not even its default file.
    if (loadScripts && !defaultLuaFile.empty() && !Lua_LoadFile((directory + "\\" + defaultLuaFile).c_str()))
        Print("\n** Warning: default .lua scripting file failed to load '%s' **\n", defaultLuaFile.c_str());
    // Kept among the refused records while it is read, so that a read cut short (by an error,
    // or by memory running out) leaves none of its objects behind when the load is undone.
    refused.push_back(std::make_unique<ZmlProject>());
    ZmlProject* const project = refused.back().get();
    project->Set(attribute(element, "originalFilename", path), directory, trimText(element.data()), 1,
                 defaultTTFont, defaultLuaFile);
    project->SetOwnFilesOnly(!loadScripts);
    // However many documents a file nests, they share one budget.
    if (outer)
        project->ShareBudget(*outer);

    std::string scripting;
    const LogScope scope(this, project);
    for (const auto& [name, child] : element) {
        const ZmlSectionKind& kind = zmlSection(name);
        if (kind.acts && !loadScripts) {
            Print("The section %s is left out: a document read without its scripts does nothing by itself\n",
                  name.c_str());
            continue;
        }
        switch (kind.section) {
        case ZmlSection::ATTRIBUTES:
        case ZmlSection::COMMENT:
        case ZmlSection::SCRIPTS:
            break;
        case ZmlSection::SCRIPTING_STATE:
            scripting = trimText(child.data());
            break;
        case ZmlSection::DESTROY_QUEUE:
        case ZmlSection::EVENT_QUEUE:
        case ZmlSection::ALARM_QUEUE:
            ReadQueue(name, child);
            break;
        case ZmlSection::PRESSED_OBJECT:
            grabButton = intAttribute(child, "whichMouse");
            grabObject = LookUpBySerialNumber(unsignedAttribute(child, "serialNumber"));
            break;
        case ZmlSection::MOUSE_STATE:
            if (outermost) {
                savedMouseState.present = true;
                savedMouseState.worldX = float(numberAttribute(child, "worldX"));
                savedMouseState.worldY = float(numberAttribute(child, "worldY"));
                savedMouseState.buttonMask = unsignedAttribute(child, "buttonMask");
            }
            break;
        case ZmlSection::KEYBOARD_FOCUS: {
            ZObject* focus = LookUpBySerialNumber(unsignedAttribute(child, "serialNumber"));
            if (focus) {
                if (keyboardFocus)
                    keyboardFocus->SetFocusFlag(false);
                focus->SetFocusFlag(true);
            }
            keyboardFocus = focus;
            break;
        }
        case ZmlSection::NESTED_DOCUMENT:
            if (!AddZmlToSceneGraph(path, child, project, loadScripts, refused)) {
                Print("Error: Invalid ZML tag\n");
                return false;
            }
            break;
        case ZmlSection::ELEMENT:
            AddZmlElements(project, &root, name, trimText(child.data()), child, 0, loadScripts);
            break;
        }
    }
    const auto record = std::find_if(refused.begin(), refused.end(), [&](const auto& r) { return r.get() == project; });
    projects.push_back(std::move(*record));
    refused.erase(record);

    if (outermost && !scripting.empty())
        RestoreScriptingState(scripting);
    return true;
}

void Zoom::ReadQueue(const std::string& name, const pt::ptree& section)
{
    if (name == "DestroyObjectQueue") {
        destroyQueue.clear();
        for (const auto& [childName, child] : section)
            if (childName != "<xmlattr>" && childName != "<xmlcomment>")
                destroyQueue.emplace(unsignedAttribute(child, "serialNumber"), numberAttribute(child, "delay"));
        return;
    }
    const bool events = name == "PostedEventQueue";
    ++queueGeneration;
    if (events)
        postedEvents.clear();
    else
        postedAlarms.clear();
    for (const auto& [childName, child] : section) {
        std::string error;
        if (events && strcasecmp(childName.c_str(), "Event") == 0) {
            Event event;
            if (event.Deserialize(child, &error))
                postedEvents.push_back(std::move(event));
            else
                Print("Error: a posted event was skipped (%s)\n", error.c_str());
        } else if (!events && strcasecmp(childName.c_str(), "Alarm") == 0) {
            Alarm alarm;
            if (readAlarm(child, &alarm, &error))
                postedAlarms.push_back(std::move(alarm));
            else
                Print("Error: a posted alarm was skipped (%s)\n", error.c_str());
        }
    }
    RecountQueuedText();
}

void Zoom::RestoreScriptingState(const std::string& encoded)
{
    lua_State* L = luaState;
    if (!L)
        return;
    const std::string bytes = base64Decode(encoded);
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, "tempDecodedData");
    // The text runs in an empty environment; the budget stops one that would never end.
    lua_sethook(L, onRestoreBudgetSpent, LUA_MASKCOUNT, RESTORE_INSTRUCTION_BUDGET);
    const BuiltinChunk& read = zoomChunk(ZoomChunk::DeserializeScripting);
    RunChunk(read.label, read.source);
    lua_sethook(L, nullptr, 0, 0);
    for (ZoomChunk step :
         {ZoomChunk::ConvertSerialsToObjects, ZoomChunk::DeserializeGlobalEnv, ZoomChunk::DeserializeObjectEnvTable}) {
        const BuiltinChunk& chunk = zoomChunk(step);
        RunChunk(chunk.label, chunk.source);
    }
    lua_pushnil(L);
    lua_setglobal(L, "tempDecodedData");
    deserialized = true;
}

std::string Zoom::SerializeScriptingState()
{
    lua_State* L = luaState;
    if (!L)
        return {};
    for (ZoomChunk step : {ZoomChunk::RemoveDeclares, ZoomChunk::SerializeScripting}) {
        const BuiltinChunk& chunk = zoomChunk(step);
        RunChunk(chunk.label, chunk.source);
    }
    lua_getglobal(L, "tempString");
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string state = text ? std::string(text, length) : std::string();
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "tempString");
    const BuiltinChunk& restore = zoomChunk(ZoomChunk::RestoreDeclares);
    RunChunk(restore.label, restore.source);
    return state;
}

std::string Zoom::DumpVariables(const ZObject& object)
{
    lua_State* L = luaState;
    if (!L)
        return {};
    const int top = lua_gettop(L);
    lua_getglobal(L, "ZObjectENVTable");
    if (!lua_istable(L, -1) || lua_rawgeti(L, -1, lua_Integer(object.GetSerialNumber())) != LUA_TTABLE) {
        lua_settop(L, top);
        return {};
    }
    // The declarations and their two functions stay out of the dump.
    const char* const hidden[] = {"__dpvars", "declare", "is_declared"};
    const char* const scratch[] = {"temp__dpvars", "tempdeclare", "tempis_declared"};
    const int environment = lua_gettop(L);
    for (int i = 0; i < 3; ++i) {
        lua_pushstring(L, hidden[i]);
        lua_rawget(L, environment);
        lua_setglobal(L, scratch[i]);
        lua_pushstring(L, hidden[i]);
        lua_pushnil(L);
        lua_rawset(L, environment);
    }
    lua_pushvalue(L, environment);
    lua_setglobal(L, "tempENV");
    const BuiltinChunk& dump = zoomChunk(ZoomChunk::DumpVariables);
    RunChunk(dump.label, dump.source);
    lua_getglobal(L, "tempString");
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result = text ? std::string(text, length) : std::string();
    lua_pop(L, 1);
    for (int i = 0; i < 3; ++i) {
        lua_pushstring(L, hidden[i]);
        lua_getglobal(L, scratch[i]);
        lua_rawset(L, environment);
        lua_pushnil(L);
        lua_setglobal(L, scratch[i]);
    }
    for (const char* name : {"tempENV", "tempString"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_settop(L, top);
    return result;
}

void Zoom::Serialize(std::string& out, uint32_t flags)
{
    std::string text;
    const bool simplified = (flags & SAVE_SIMPLIFIED) && !projects.empty();
    const size_t projectCount = simplified ? 1 : projects.size();

    // The sections after the documents, which a simplified element with nothing in it needs
    // opened to hold.
    std::string sections;
    if (!(flags & SAVE_NO_SCRIPTING_PERSISTENCE) && (!simplified || projects.size() == 1) && luaState) {
        const std::string state = SerializeScriptingState();
        appendLine(sections, 0, "<ScriptingPeristence language=\"lua\">");
        appendLine(sections, 1, "<![CDATA[");
        appendLine(sections, 1, base64Encode(state.data(), state.size()));
        appendLine(sections, 1, "]]>");
        appendLine(sections, 0, "</ScriptingPeristence>");
    }
    if (!(flags & SAVE_NO_DESTROY_QUEUE) && !destroyQueue.empty()) {
        std::vector<std::pair<uint32_t, double>> entries(destroyQueue.begin(), destroyQueue.end());
        std::sort(entries.begin(), entries.end());
        appendLine(sections, 0, "<DestroyObjectQueue>");
        for (const auto& [serial, delay] : entries)
            appendLine(sections, 1,
                       "<DestroyObject" + quoted("serialNumber", std::to_string(serial)) +
                           quoted("delay", formatNumber(delay)) + "/>");
        appendLine(sections, 0, "</DestroyObjectQueue>");
    }
    if (!(flags & SAVE_NO_EVENT_QUEUE) && !postedEvents.empty()) {
        appendLine(sections, 0, "<PostedEventQueue>");
        for (const Event& event : postedEvents)
            event.Serialize(sections, 1);
        appendLine(sections, 0, "</PostedEventQueue>");
    }
    if (!(flags & SAVE_NO_ALARM_QUEUE) && !postedAlarms.empty()) {
        appendLine(sections, 0, "<PostedAlarmQueue>");
        for (const Alarm& alarm : postedAlarms)
            appendLine(sections, 1,
                       "<Alarm" + quoted("text", alarm.text) + quoted("delay", formatNumber(alarm.delay)) +
                           quoted("dispatchMode", dispatchModeName(alarm.dispatchMode)) +
                           quoted("statusMask", std::to_string(alarm.statusMask)) + "/>");
        appendLine(sections, 0, "</PostedAlarmQueue>");
    }
    if (!(flags & SAVE_NO_PRESSED_OBJECT) && grabObject)
        appendLine(sections, 0,
                   "<PressedObject" + quoted("whichMouse", std::to_string(grabButton)) +
                       quoted("serialNumber", std::to_string(grabObject->GetSerialNumber())) + "/>");
    if (!(flags & SAVE_NO_MOUSE_STATE)) {
        int x = 0;
        int y = 0;
        cp_getMousePos(&x, &y);
        appendLine(sections, 0,
                   "<MouseState whichMouse=\"0\"" + quoted("worldX", formatNumber(ToDesignX(x))) +
                       quoted("worldY", formatNumber(ToDesignY(y))) +
                       quoted("buttonMask", std::to_string(uint32_t(cp_getMouseButtons()))) + "/>");
    }
    if (!(flags & SAVE_NO_KEYBOARD_FOCUS) && keyboardFocus)
        appendLine(sections, 0,
                   "<KeyboardFocus" + quoted("serialNumber", std::to_string(keyboardFocus->GetSerialNumber())) +
                       "/>");

    bool closeZoom = true;
    if (!simplified)
        appendLine(text, 0, "<ZOOM version=\"1\">");
    for (size_t i = 0; i < projectCount; ++i) {
        const ZmlProject& project = *projects[i];
        text += (simplified ? "<ZOOM " : "<ZML ") + project.AttributeText();
        const bool content = !root.GetChildren().empty() || !project.GetText().empty();
        if (!content && !(simplified && !sections.empty())) {
            text += "/>\n";
            closeZoom = !simplified;
            continue;
        }
        text += ">\n";
        if (!project.GetText().empty())
            appendLine(text, 1, escapeText(project.GetText()));
        for (const ZObject* child : root.GetChildren())
            if (child->GetProject() == &project)
                child->WriteXml(text, flags);
        if (!simplified)
            appendLine(text, 0, "</ZML>");
    }
    text += sections;
    if (closeZoom)
        appendLine(text, 0, "</ZOOM>");
    out += withCrLf(text);
}

bool Zoom::SaveToFile(const char* path, uint32_t flags)
{
    std::string text;
    Serialize(text, flags);
    FILE* file = cp_fopenForWriting(cp_path(path).c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}
