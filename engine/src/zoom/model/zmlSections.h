// What the top level of a document may hold besides its elements, as its reader takes each
// name. Some sections make the game act by itself once the document is read: they run code,
// send events and alarms, press, focus or destroy. A document read without its scripts is a
// download, which shows and never acts without the player's click, so those sections are left
// out of it.
#pragma once

#include <string>
#include <vector>

enum class ZmlSection {
    ATTRIBUTES,
    COMMENT,
    SCRIPTS,
    SCRIPTING_STATE,
    DESTROY_QUEUE,
    EVENT_QUEUE,
    ALARM_QUEUE,
    PRESSED_OBJECT,
    MOUSE_STATE,
    KEYBOARD_FOCUS,
    NESTED_DOCUMENT,
    // Any other name: an object of the tree, or an unknown element said in the log.
    ELEMENT
};

struct ZmlSectionKind {
    const char* name; // as written, letter case included; empty for ELEMENT
    ZmlSection section;
    // Read only from a document read with its scripts.
    bool acts;
};

// Every section the reader knows, ELEMENT last.
const std::vector<ZmlSectionKind>& zmlSections();
// The kind of a name at a document's top level.
const ZmlSectionKind& zmlSection(const std::string& name);
