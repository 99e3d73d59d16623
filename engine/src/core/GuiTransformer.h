// The GUI modes: variants of the interface for kinds of device, each with an id that
// selects mode-specific variants of data files ("zoom\default.xml" -> "zoom\default-mb.xml"
// when that file exists). One mode is current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GuiTransformer {
public:
    GuiTransformer() = default;

    void Clear();
    // Reads the scrambled GUI-modes file and makes its first mode current. `filter`: ids
    // separated by spaces, null or empty for every mode.
    bool Load(const char* fileName, const char* filter = nullptr);
    // False for an index out of range; selecting another mode with `markChanged` raises
    // the mode-changed flag.
    bool SetMode(int index, bool markChanged);

    int GetModeCount() const { return int(m_ids.size()); }
    // "" for an index out of range.
    const char* GetModeKey(int index) const;
    const char* GetModeName(int index) const;
    const char* GetModeNameUTF8(int index) const;
    const char* GetModeAbbreviation(int index) const;
    const char* GetModeDescription(int index) const;
    int GetCurrentMode() const { return m_currentMode; }
    // The mode-changed flag, cleared by taking it.
    bool TakeModeChanged();

    // The current mode's variant of the file (folder, "\", stem, "-", id, extension) when
    // it exists, else the name itself.
    std::string TransformFilename(const char* fileName) const;
    char* TransformFilenameInto(const char* fileName, char* buffer, int size) const;

private:
    double m_version = 0;
    std::vector<std::string> m_ids;
    std::vector<std::string> m_names;
    std::vector<std::string> m_namesUTF8;
    std::vector<std::string> m_abbreviationsUTF8;
    std::vector<std::string> m_descriptionsUTF8;
    int32_t m_currentMode = 0;
    bool m_modeChangedFlag = false;
};
