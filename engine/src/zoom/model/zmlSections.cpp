/*
 * Maps the names at a document's top level to section kinds through one fixed table, which is
 * built on first use and then shared by reference.
 */
#include "zmlSections.h"

const std::vector<ZmlSectionKind>& zmlSections()
{
    static const std::vector<ZmlSectionKind> kinds = {
        {"<xmlattr>", ZmlSection::ATTRIBUTES, false},
        {"<xmlcomment>", ZmlSection::COMMENT, false},
        // The top level's script blocks belong to no object and are never read.
        {"Scripts", ZmlSection::SCRIPTS, true},
        {"ScriptsDebug", ZmlSection::SCRIPTS, true},
        {"ScriptingPeristence", ZmlSection::SCRIPTING_STATE, true},
        {"DestroyObjectQueue", ZmlSection::DESTROY_QUEUE, true},
        {"PostedEventQueue", ZmlSection::EVENT_QUEUE, true},
        {"PostedAlarmQueue", ZmlSection::ALARM_QUEUE, true},
        {"PressedObject", ZmlSection::PRESSED_OBJECT, true},
        {"MouseState", ZmlSection::MOUSE_STATE, true},
        {"KeyboardFocus", ZmlSection::KEYBOARD_FOCUS, true},
        {"ZML", ZmlSection::NESTED_DOCUMENT, false},
        {"", ZmlSection::ELEMENT, false},
    };
    return kinds;
}

// Takes the first row whose name matches exactly: "Scripts" gives SCRIPTS, while "scripts" matches
// no row and falls through to the last one. That fallback is why the ELEMENT row must stay at the
// end of the table.
const ZmlSectionKind& zmlSection(const std::string& name)
{
    const std::vector<ZmlSectionKind>& kinds = zmlSections();
    for (const ZmlSectionKind& kind : kinds)
        if (name == kind.name)
            return kind;
    return kinds.back();
}
