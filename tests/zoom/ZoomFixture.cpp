/*
 * Gives each test its own root and drives it with documents, elements and Lua text. Text from a
 * test is scrambled into the resource folder and loaded from there, while single elements are
 * parsed from XML and handed straight to the root. Lua results come back through two globals of
 * ZGlobalENV: __result for one expression and seen for the values passed to record, so record must
 * exist before a script calls it.
 */
#include "ZoomFixture.h"

#include "core/formats/descramble.h"
#include "zoom/model/ZmlProject.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <lua.h>

#include <filesystem>
#include <sstream>

void ZoomTest::SetUp()
{
    // Relative names used from here on resolve against this test's resource folder.
    std::filesystem::current_path(folders.Data());
    writeTextFile(folders.Data("fallback_unicode.ttf"), "not read here");
    view.Create(800, 480, 1024);
    brush.CreateDefault(4, 4);
    zoom = std::make_unique<Zoom>();
    zoom->SetLogFile("zoomlog.txt");
    zoom->Init(&view, &brush, "fallback_unicode.ttf", "zoom.cfg", 6, "zoom", nullptr, 1, true);
    DefineRecord();
}

void ZoomTest::DefineRecord()
{
    ASSERT_EQ(Run("seen = {} function record(...) for i = 1, select('#', ...) do "
                  "table.insert(seen, tostring((select(i, ...)))) end end"),
              ZOOM_RUN_OK);
}

void ZoomTest::TearDown()
{
    zoom.reset();
}

void ZoomTest::WriteDataFile(const std::string& name, const std::string& text)
{
    // Scrambling changes the bytes in place, so it works on a copy of the caller's text.
    std::string bytes = text;
    scrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    writeTextFile(folders.Data(name), bytes);
}

bool ZoomTest::LoadText(const std::string& xml, bool loadScripts, const std::string& name)
{
    WriteDataFile(name, xml);
    return zoom->Load(name.c_str(), true, loadScripts);
}

int ZoomTest::Run(const std::string& source)
{
    return zoom->Lua_RunBuffer(ZOOM_RUN_HOST, source.data(), source.size(), "test", "ZGlobalENV");
}

std::string ZoomTest::Eval(const std::string& expression)
{
    // Run returns only a result code, so the value travels through a global that is then read from
    // the Lua stack.
    EXPECT_EQ(Run("__result = tostring(" + expression + ")"), ZOOM_RUN_OK) << Log();
    lua_State* L = zoom->GetLuaState();
    lua_getglobal(L, "ZGlobalENV");
    lua_getfield(L, -1, "__result");
    std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(none)";
    // Pops the field and the table under it, leaving the stack as it was; the text has already
    // been copied out.
    lua_pop(L, 2);
    return value;
}

std::string ZoomTest::NewLog()
{
    const std::string all = Log();
    // With 100 bytes read before and 120 now, this returns the last 20; a log that has not grown
    // gives an empty text.
    std::string fresh = all.size() > logRead ? all.substr(logRead) : "";
    logRead = all.size();
    return fresh;
}

ZObject& ZoomTest::Object(const std::string& id)
{
    ZObject* object = zoom->LookUpById(id);
    if (!object)
        throw std::runtime_error("no object " + id);
    return *object;
}

ZObject* ZoomTest::Add(const std::string& id, ZObject* parent, const std::string& attributes)
{
    std::istringstream xml("<OBJECT id=\"" + id + "\" " + attributes + "/>");
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(xml, tree);
    ZmlProject* project = zoom->Projects().empty() ? nullptr : zoom->Projects().front().get();
    return zoom->AddZmlElements(project, parent ? parent : &zoom->Root(), "OBJECT", "", tree.get_child("OBJECT"), 0,
                                true);
}

std::string ZoomTest::Record(const std::string& what)
{
    return "record(" + what + ")";
}

std::string ZoomTest::Seen()
{
    // The list is joined before it is emptied, so each call returns only the values recorded since
    // the previous one.
    std::string text = Eval("table.concat(seen, ' ')");
    Run("seen = {}");
    return text;
}

std::string document(const std::string& body, const std::string& attributes)
{
    return "<ZOOM version=\"1\"" + (attributes.empty() ? "" : " " + attributes) + ">\n" + body + "\n</ZOOM>\n";
}
