// The record of one loaded interface document, which each of its objects points to.
#pragma once

#include <memory>
#include <string>

class DocumentBudget;

class ZmlProject {
public:
    ZmlProject();
    ~ZmlProject();

    void Set(const std::string& originalFilename, const std::string& directory, const std::string& text,
             double version, const std::string& defaultTTFont, const std::string& defaultLuaFile);

    const std::string& GetOriginalFilename() const { return originalFilename; }
    const std::string& GetDirectory() const { return directory; }
    const std::string& GetText() const { return text; }
    double GetVersion() const { return version; }
    const std::string& GetDefaultTTFont() const { return defaultTTFont; }
    const std::string& GetDefaultLuaFile() const { return defaultLuaFile; }

    // originalFilename="..." version="1" defaultTTFont="..." defaultLuaFile="..."
    std::string AttributeText() const;

    // A document loaded without its scripts is content from elsewhere (a download): the
    // files it names must lie inside its own folder.
    void SetOwnFilesOnly(bool on);
    bool OwnFilesOnly() const { return ownFilesOnly; }

    // What the document may make the game keep, draw and write (DocumentBudget.h); a document
    // nested in another shares the outer one's, as the objects copied from its objects do.
    const std::shared_ptr<DocumentBudget>& Budget() const { return budget; }
    void ShareBudget(const ZmlProject& outer);

private:
    std::string originalFilename;
    std::string directory;
    std::string text;
    double version = 1;
    std::string defaultTTFont;
    std::string defaultLuaFile;
    bool ownFilesOnly = false;
    std::shared_ptr<DocumentBudget> budget;
};
