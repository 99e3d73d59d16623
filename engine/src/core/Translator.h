// The languages the interface can be shown in and the look-up table of the current one:
// translations of texts (with an optional context), of texts that carry a "_tr(|text|)"
// marker, and localized variants of data file names.
#pragma once

#include "core/formats/xmlDoor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Translator {
public:
    // A translator file or table can arrive with downloaded content: what one may hold is
    // bounded before it is read. A translator file names a few languages; a table of every
    // text of the game is some hundreds of kilobytes.
    static constexpr size_t kMaxFileBytes = xmlReaderLimits(XmlReader::TRANSLATOR).bytes;
    static constexpr size_t kMaxFileElements = xmlReaderLimits(XmlReader::TRANSLATOR).elements;
    static constexpr size_t kMaxTableBytes = size_t(4) << 20;

    Translator() = default;

    void Clear();
    // Reads the translator file (XML) and makes its first language current. `filter`: ids
    // separated by spaces, null or empty for every language.
    bool Load(const char* fileName, const char* filter = nullptr);
    // Makes language `index` current and reads its table; a missing table leaves it current
    // with no translations. `markChanged` raises the language-changed flag.
    bool LoadTable(int index, bool markChanged);

    int GetLanguageCount() const { return int(m_ids.size()); }
    // "" for an index out of range.
    const char* GetLanguageId(int index) const;
    const char* GetLanguageEnglishName(int index) const;
    const char* GetLanguageNativeName(int index) const;
    int GetCurrentLanguage() const { return m_currentLanguage; }
    // The language-changed flag, cleared by taking it.
    bool TakeLanguageChanged();

    // The translation, or the text itself. Valid until the next Load, LoadTable or Clear.
    const char* Translate(const char* text, const char* context = nullptr) const;
    // The translation of the text's first marker as the whole result, or the text.
    std::string TranslateMarkers(const char* text) const;
    char* TranslateMarkersInto(const char* text, char* buffer, int size) const;
    // The file's variant in the current language's folder when it exists, else the name.
    std::string GetLocalizedFilename(const char* fileName) const;
    char* GetLocalizedFilenameInto(const char* fileName, char* buffer, int size) const;

private:
    bool NamesStayInside(const char* fileName) const;

    double m_version = 0;
    std::string m_dataDirectory;
    std::string m_baseDirectory;
    std::vector<std::string> m_ids;
    std::vector<std::string> m_fileDirectories;
    std::vector<std::string> m_lookUpTableFilenames;
    std::vector<std::string> m_englishNames;
    std::vector<std::string> m_nativeNames;
    int32_t m_currentLanguage = 0;
    std::unordered_map<std::string, std::string> m_table;
    std::string m_languageDirectory;
    bool m_languageChangedFlag = false;
};
