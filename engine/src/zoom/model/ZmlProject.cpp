/*
 * Keeps a document's names, text, version and defaults together with its budget, which Set names
 * and SetOwnFilesOnly marks as a download.
 */
#include "ZmlProject.h"

#include "DocumentBudget.h"
#include "zmlText.h"

ZmlProject::ZmlProject()
    : budget(std::make_shared<DocumentBudget>())
{
}

ZmlProject::~ZmlProject() = default;

void ZmlProject::Set(const std::string& newOriginalFilename, const std::string& newDirectory,
                     const std::string& newText, double newVersion, const std::string& newDefaultTTFont,
                     const std::string& newDefaultLuaFile)
{
    originalFilename = newOriginalFilename;
    directory = newDirectory;
    text = newText;
    version = newVersion;
    defaultTTFont = newDefaultTTFont;
    defaultLuaFile = newDefaultLuaFile;
    budget->SetName(originalFilename);
}

void ZmlProject::SetOwnFilesOnly(bool on)
{
    ownFilesOnly = on;
    budget->SetDownload(on);
}

void ZmlProject::ShareBudget(const ZmlProject& outer)
{
    // Both projects now draw on one budget, so a later Set or SetOwnFilesOnly on either changes it
    // for both.
    budget = outer.budget;
}

std::string ZmlProject::AttributeText() const
{
    // The version is cut to a whole number: 1.9 is written as 1.
    return "originalFilename=\"" + escapeAttribute(originalFilename) + "\" version=\"" +
           std::to_string(int(version)) + "\" defaultTTFont=\"" + escapeAttribute(defaultTTFont) +
           "\" defaultLuaFile=\"" + escapeAttribute(defaultLuaFile) + "\"";
}
