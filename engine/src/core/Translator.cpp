/*
 * Loads a list of languages from an XML file and, for the current one, a table that maps a text
 * and its context to a translation. Load fills parallel lists indexed by language, checks the
 * paths they name and selects the first language through LoadTable. Translate and TranslateMarkers
 * then look texts up in that table, while GetLocalizedFilename looks for a file variant in the
 * language's folder. Where nothing is found, the lookups give back what they were given, so
 * callers need no fallback of their own.
 */
#include "Translator.h"

#include "core/pathnames.h"
#include "core/formats/xmlDoor.h"
#include "core/formats/xmlEntries.h"
#include "platform/cp_log.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/tokenizer.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

namespace pt = boost::property_tree;

namespace {

// Copies as much as fits and always terminates it: with size 4, "hello" becomes "hel". The size
// must be at least 1, which both callers check, because size - 1 would otherwise wrap to a huge
// limit.
char* copyInto(const std::string& text, char* buffer, int size)
{
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

// Line breaks inside a field are kept as the two characters backslash and n, the form the
// interface texts carry.
std::string escapeLineBreaks(const std::string& field)
{
    std::string out;
    for (char c : field) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Splits a table line into its fields; false when the line is not well formed.
bool splitTableLine(const std::string& line, std::vector<std::string>* fields)
{
    using Separator = boost::escaped_list_separator<char>;
    fields->clear();
    try {
        // Commas inside quotes belong to the field, so "Yes, sir" in quotes stays one field. The
        // separator turns an escaped n into a real line break, which escapeLineBreaks turns back
        // into two characters.
        boost::tokenizer<Separator> tokens(line, Separator('\\', ',', '"'));
        for (const std::string& field : tokens)
            fields->push_back(escapeLineBreaks(field));
    } catch (const boost::escaped_list_error&) {
        // Thrown for a bad escape, such as a backslash before a letter other than n.
        return false;
    }
    return true;
}

// Matches the rest of a marker after its "_tr(": the text between bars, with `context` also a
// comma and the context between bars, spaces allowed outside the bars, then ")". Scanned by
// hand: a regular expression recurses once per character, and a long text would overflow
// the stack.
bool matchMarker(const char* p, std::string* text, std::string* context)
{
    // Both helpers hold p by reference and move it on, so the calls below must stay in the order
    // of the marker's parts.
    const auto skipSpaces = [&p] {
        while (*p == ' ')
            ++p;
    };
    const auto barred = [&p](std::string* out) {
        // The text ends at the next bar, so it can be empty but cannot contain a bar.
        const char* end = *p == '|' ? std::strchr(p + 1, '|') : nullptr;
        if (!end)
            return false;
        out->assign(p + 1, end);
        p = end + 1;
        return true;
    };
    skipSpaces();
    // A failure further on leaves the outputs partly written; they count only when the result is
    // true.
    if (!barred(text))
        return false;
    skipSpaces();
    if (context) {
        if (*p != ',')
            return false;
        ++p;
        skipSpaces();
        if (!barred(context))
            return false;
        skipSpaces();
    }
    return *p == ')';
}

// The first marker of the text, from the left; with `context` only markers that have one.
bool findMarker(const char* text, std::string* marked, std::string* context)
{
    static const char OPENING[] = "_tr(";
    // After a malformed marker the search goes on one character further, so it does not hide a
    // good one later in the text.
    for (const char* p = std::strstr(text, OPENING); p; p = std::strstr(p + 1, OPENING))
        if (matchMarker(p + sizeof OPENING - 1, marked, context))
            return true;
    return false;
}

} // namespace

void Translator::Clear()
{
    *this = Translator();
}

bool Translator::Load(const char* fileName, const char* filter)
{
    Clear();
    if (!fileName)
        return false;
    const std::set<std::string> ids = splitIdFilter(filter);
    m_baseDirectory = getFileDirectory(fileName);

    std::vector<char> bytes;
    if (!cp_readFile(cp_path(fileName).c_str(), bytes, kMaxFileBytes)) {
        // errno is read straight after the failed call, before anything else can change it, to
        // tell a file over the limit from one that cannot be read.
        cp_log(errno == EFBIG ? "Translator: %s is larger than a translator file may be\n" : "Translator: cannot read %s\n",
               fileName);
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    pt::ptree tree;
    const XmlRefusal refusal = readXmlThroughDoor(XmlReader::TRANSLATOR, text, tree);
    if (refusal) {
        switch (refusal.kind) {
        case XmlRefusal::TOO_DEEP:
            cp_log("Translator: %s is not a translator file: nested too deeply\n", fileName);
            break;
        case XmlRefusal::TOO_MANY_ELEMENTS:
            cp_log("Translator: %s is not a translator file: more than %zu elements\n", fileName, kMaxFileElements);
            break;
        case XmlRefusal::NOT_XML:
            cp_log("Translator: %s is not a translator file: %s (line %zu)\n", fileName, refusal.message.c_str(),
                   refusal.line);
            break;
        default:
            cp_log("Translator: %s is not a translator file: larger than may be, or more than memory holds\n",
                   fileName);
            break;
        }
        // Also drops the base directory that was set before the file was read.
        Clear();
        return false;
    }
    const auto version = tree.get_optional<double>("TRANSLATOR.<xmlattr>.version");
    const auto dataDirectory = tree.get_optional<std::string>("TRANSLATOR.<xmlattr>.dataDirectory");
    if (!version || !dataDirectory) {
        cp_log("Translator: %s has no version or data folder\n", fileName);
        Clear();
        return false;
    }
    m_version = *version;
    m_dataDirectory = *dataDirectory;
    if (m_version != 1) {
        cp_log("Translator: %s has the unknown version %g\n", fileName, m_version);
        // The version and data folder stay set, but no languages have been read yet, so the count
        // is 0.
        return false;
    }

    static const char* const NAMES[XML_ENTRY_FIELDS] = {"id", "fileDirectory", "lookUpTableFilename", "englishName",
                                                         "nativeName"};
    // Runs parallel to NAMES, so a field must have the same position in both arrays.
    std::vector<std::string>* const lists[XML_ENTRY_FIELDS] = {&m_ids, &m_fileDirectories, &m_lookUpTableFilenames,
                                                               &m_englishNames, &m_nativeNames};
    readFilteredEntries(tree.get_child("TRANSLATOR"), ids, NAMES, lists);
    // This check must come before LoadTable, which builds paths from these names and opens them.
    if (!NamesStayInside(fileName)) {
        Clear();
        return false;
    }

    // Without the -1, LoadTable would take language 0 for the one already selected and return
    // before reading its table. When the list is empty it refuses index 0, and the -1 remains to
    // say that there is no language.
    m_currentLanguage = -1;
    LoadTable(0, false);
    return true;
}

// A translator file can arrive with downloaded content, so the folders and tables it names
// must stay inside its own folder: the tables and localized files are read from there.
bool Translator::NamesStayInside(const char* fileName) const
{
    std::vector<const std::string*> names{&m_dataDirectory};
    // An empty language folder needs no check of its own: LoadTable then uses the data folder,
    // which is in the list already.
    for (const std::string& folder : m_fileDirectories)
        if (!folder.empty())
            names.push_back(&folder);
    for (const std::string& table : m_lookUpTableFilenames)
        if (!table.empty())
            names.push_back(&table);
    for (const std::string* name : names)
        if (!isContainedPath(name->c_str())) {
            cp_log("Translator: %s names \"%s\", which leaves its folder\n", fileName, name->c_str());
            return false;
        }
    return true;
}

bool Translator::LoadTable(int index, bool markChanged)
{
    if (index < 0 || index >= GetLanguageCount())
        return false;
    if (index == m_currentLanguage)
        return true;
    m_currentLanguage = index;

    const std::string base = m_baseDirectory.empty() ? "" : m_baseDirectory + "\\";
    const std::string& fileDirectory = m_fileDirectories[size_t(index)];
    // The path handed to cp_path ends in a separator because GetLocalizedFilename appends the
    // file's stem directly. With the base "ui", the data folder "lang" and the language folder
    // "fr" it is "ui\lang\fr\".
    m_languageDirectory =
        cp_path((base + m_dataDirectory + "\\" + (fileDirectory.empty() ? "" : fileDirectory + "\\")).c_str());
    m_table.clear();

    const std::string tablePath = cp_path((base + m_dataDirectory + "\\" + m_lookUpTableFilenames[size_t(index)]).c_str());
    std::vector<char> bytes;
    if (!cp_readFile(tablePath.c_str(), bytes, kMaxTableBytes)) {
        // Only a table over the size limit is a failure. Any other read error leaves the language
        // selected with an empty table, so Translate returns each text unchanged.
        if (errno == EFBIG) {
            cp_log("Translator: %s is larger than a table may be\n", tablePath.c_str());
            return false;
        }
        m_languageChangedFlag = markChanged;
        return true;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::vector<std::string> fields;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline removes only the line feed; in a file with CRLF line ends the carriage return
        // would otherwise become part of the translation.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!splitTableLine(line, &fields) || fields.size() != 3) {
            cp_log("Translator: line %d of %s is not text, context and translation\n", number, tablePath.c_str());
            // One bad line, an empty one included, discards the whole table, so that a language is
            // never left half translated.
            m_table.clear();
            return false;
        }
        // The key is the text followed directly by its context, "Open" and "menu" giving
        // "Openmenu". Translate builds its key the same way, and the two must change together.
        m_table.emplace(fields[0] + fields[1], fields[2]);
    }
    m_languageChangedFlag = markChanged;
    return true;
}

const char* Translator::GetLanguageId(int index) const
{
    return entryAt(m_ids, index);
}

const char* Translator::GetLanguageEnglishName(int index) const
{
    return entryAt(m_englishNames, index);
}

const char* Translator::GetLanguageNativeName(int index) const
{
    return entryAt(m_nativeNames, index);
}

bool Translator::TakeLanguageChanged()
{
    const bool changed = m_languageChangedFlag;
    m_languageChangedFlag = false;
    return changed;
}

// The result is either the caller's own pointer or one into m_table. The latter is valid only
// until the table is cleared, which selecting another language does.
const char* Translator::Translate(const char* text, const char* context) const
{
    if (!text || m_table.empty())
        return text;
    const auto found = m_table.find(std::string(text) + (context ? context : ""));
    return found == m_table.end() ? text : found->second.c_str();
}

std::string Translator::TranslateMarkers(const char* text) const
{
    if (!text)
        return "";
    std::string marked, context;
    // Markers with a context are sought through the whole text first, so one of them wins over a
    // plain marker that stands before it. The result is the translation alone, without the text
    // around the marker. It becomes a std::string on return, which matters because Translate may
    // hand back the local marked.
    if (findMarker(text, &marked, &context))
        return Translate(marked.c_str(), context.c_str());
    if (findMarker(text, &marked, nullptr))
        return Translate(marked.c_str());
    return text;
}

char* Translator::TranslateMarkersInto(const char* text, char* buffer, int size) const
{
    if (!text || !buffer || size <= 0)
        return buffer;
    return copyInto(TranslateMarkers(text), buffer, size);
}

std::string Translator::GetLocalizedFilename(const char* fileName) const
{
    if (!fileName)
        return "";
    if (m_currentLanguage < 0 || m_currentLanguage >= GetLanguageCount())
        return fileName;
    // The folder of the given name is not carried over: for the language "fr", "art\intro.png" is
    // sought as "intro-fr.png" in the language's folder.
    const std::string candidate = m_languageDirectory + getFileStem(fileName) + "-" +
                                  m_ids[size_t(m_currentLanguage)] + getFileExtension(fileName);
    if (cp_isRegularFile(candidate.c_str()))
        return candidate;
    return fileName;
}

char* Translator::GetLocalizedFilenameInto(const char* fileName, char* buffer, int size) const
{
    // A null name leaves the buffer as it was, without writing a terminator.
    if (!fileName || !buffer || size <= 0)
        return buffer;
    return copyInto(GetLocalizedFilename(fileName), buffer, size);
}
