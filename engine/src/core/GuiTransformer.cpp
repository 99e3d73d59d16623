/*
 * Reads a list of modes from a scrambled XML file into parallel lists, where one index stands for
 * the same mode in all of them. The current index then picks the id that TransformFilename puts
 * into a file name, and the result is used only if such a file exists. With no modes loaded, every
 * file name comes back as given.
 */
#include "GuiTransformer.h"

#include "core/formats/descramble.h"
#include "core/pathnames.h"
#include "core/formats/treeNesting.h"
#include "core/formats/xmlEntries.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace pt = boost::property_tree;

void GuiTransformer::Clear()
{
    *this = GuiTransformer();
}

bool GuiTransformer::Load(const char* fileName, const char* filter)
{
    // Cleared before any check, so a failed load leaves no modes from an earlier file.
    Clear();
    if (!fileName)
        return false;
    const std::set<std::string> ids = splitIdFilter(filter);

    std::stringstream text;
    if (!readDescrambledFile(fileName, text)) {
        cp_log("GuiTransformer: cannot read %s\n", fileName);
        return false;
    }
    // Taking a copy with str() does not move the read position, so read_xml below still gets the
    // whole text. The depth is checked first because the XML parser recurses for nested elements
    // and could exhaust the stack.
    const std::string xml = text.str();
    if (nestsTooDeeply(xml.data(), xml.size(), TreeSyntax::XML)) {
        cp_log("GuiTransformer: %s is not a GUI-modes file: nested too deeply\n", fileName);
        return false;
    }
    pt::ptree tree;
    try {
        pt::read_xml(text, tree, pt::xml_parser::no_comments);
    } catch (const pt::ptree_error& e) {
        cp_log("GuiTransformer: %s is not a GUI-modes file: %s\n", fileName, e.what());
        return false;
    }
    // Empty when the attribute is absent and also when it is not a number.
    const auto version = tree.get_optional<double>("TRANSFORMER.<xmlattr>.version");
    if (!version || *version != 1) {
        cp_log("GuiTransformer: %s has a missing or unknown version\n", fileName);
        m_version = version ? *version : 0;
        return false;
    }
    m_version = *version;

    static const char* const NAMES[XML_ENTRY_FIELDS] = {"id", "name", "nameUTF8", "abbreviationUTF8",
                                                         "descriptionUTF8"};
    // Runs parallel to NAMES: each list stands at the index of its field's name, so both arrays
    // must keep the same order.
    std::vector<std::string>* const lists[XML_ENTRY_FIELDS] = {&m_ids, &m_names, &m_namesUTF8, &m_abbreviationsUTF8,
                                                               &m_descriptionsUTF8};
    readFilteredEntries(tree.get_child("TRANSFORMER"), ids, NAMES, lists);
    m_currentMode = 0;
    m_modeChangedFlag = false;
    return true;
}

bool GuiTransformer::SetMode(int index, bool markChanged)
{
    if (index < 0 || index >= GetModeCount())
        return false;
    if (index != m_currentMode) {
        m_currentMode = index;
        // Assigned, not just raised: a change with markChanged false also drops a flag that nobody
        // has taken yet.
        m_modeChangedFlag = markChanged;
    }
    return true;
}

const char* GuiTransformer::GetModeKey(int index) const { return entryAt(m_ids, index); }
const char* GuiTransformer::GetModeName(int index) const { return entryAt(m_names, index); }
const char* GuiTransformer::GetModeNameUTF8(int index) const { return entryAt(m_namesUTF8, index); }
const char* GuiTransformer::GetModeAbbreviation(int index) const { return entryAt(m_abbreviationsUTF8, index); }
const char* GuiTransformer::GetModeDescription(int index) const { return entryAt(m_descriptionsUTF8, index); }

bool GuiTransformer::TakeModeChanged()
{
    const bool changed = m_modeChangedFlag;
    m_modeChangedFlag = false;
    return changed;
}

std::string GuiTransformer::TransformFilename(const char* fileName) const
{
    if (!fileName)
        return "";
    // With no modes the count is 0, so even the default index 0 ends here and m_ids is not read.
    if (m_currentMode < 0 || m_currentMode >= GetModeCount())
        return fileName;
    const std::string folder = getFileDirectory(fileName);
    const std::string candidate = folder + (folder.empty() ? "" : "\\") + getFileStem(fileName) + "-" +
                                  m_ids[size_t(m_currentMode)] + getFileExtension(fileName);
    if (cp_isRegularFile(cp_path(candidate.c_str()).c_str()))
        return candidate;
    return fileName;
}

char* GuiTransformer::TransformFilenameInto(const char* fileName, char* buffer, int size) const
{
    if (!fileName || !buffer || size <= 0)
        return buffer;
    // Zeroing the buffer also supplies the terminator, as at most size - 1 bytes are copied: with
    // size 5, "zoom.xml" arrives as "zoom".
    std::memset(buffer, 0, size_t(size));
    const std::string name = TransformFilename(fileName);
    std::memcpy(buffer, name.data(), std::min(name.size(), size_t(size - 1)));
    return buffer;
}
