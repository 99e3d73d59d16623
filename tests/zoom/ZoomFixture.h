// A fresh interface root over its own save and resource folders for each test, with helpers
// to write documents and Lua files, run Lua and read the interface log.
#pragma once

#include "graphics/images/Image.h"
#include "graphics/banks/SpriteSheet.h"
#include "support/TempFolders.h"
#include "zoom/model/Zoom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a data file under the resource folder, scrambled like the game's own.
    void WriteDataFile(const std::string& name, const std::string& text);
    // Writes a document and loads it (scrambled, with scripts unless told otherwise).
    bool LoadText(const std::string& xml, bool loadScripts = true, const std::string& name = "zoom/test.xml");
    // Runs Lua text in ZGlobalENV as the host's own chunk; its result code.
    int Run(const std::string& source);
    // tostring of a Lua expression evaluated in ZGlobalENV.
    std::string Eval(const std::string& expression);
    std::string Log() const { return readTextFile(folders.Save("zoomlog.txt")); }
    // The log since the last call.
    std::string NewLog();
    ZObject& Object(const std::string& id);
    // A plain object under a parent (the root object when null), made as documents make them.
    ZObject* Add(const std::string& id, ZObject* parent = nullptr, const std::string& attributes = "");
    // Lua code that records its values in the list `seen` of ZGlobalENV; the fixture
    // defines the function again after a reset.
    static std::string Record(const std::string& what);
    void DefineRecord();
    // The records so far, joined by " "; the list starts again.
    std::string Seen();

    TempFolders folders;
    SpriteSheet view;
    Image brush;
    std::unique_ptr<Zoom> zoom;

private:
    size_t logRead = 0;
};

// A whole document around the given elements.
std::string document(const std::string& body, const std::string& attributes = "");
