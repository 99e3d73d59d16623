// Settings files: "engine.cfg" (JSON), "save.dat" (INFO) and "weapscript.cfg" (XML, white
// space trimmed) are read at every start and written straight back. The first byte of an
// input picks the format ("x" XML, "X" XML with white space trimmed, "i" INFO, anything else
// JSON); the rest is the file.
//
// Properties: the depth guard sees at least the depth the reader builds, and the element
// count of XML at least the elements it builds; a file that loads
// is saved, and what is saved loads again and saves to the same text; the saved text stays
// within a bound of the file's size; no file brings in another file.
#include "core/formats/Preferences.h"
#include "core/formats/infoSettingsText.h"
#include "core/formats/treeNesting.h"

#include "fuzz/fuzzing.h"

#include <boost/property_tree/info_parser.hpp>
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pt = boost::property_tree;

namespace {

// The elements an XML tree holds: every node but attributes, comments and text pieces.
size_t elementsOf(const pt::ptree& root)
{
    size_t elements = 0;
    std::vector<const pt::ptree*> pending{&root};
    while (!pending.empty()) {
        const pt::ptree* node = pending.back();
        pending.pop_back();
        for (const auto& [key, child] : *node)
            if (key != "<xmlattr>" && key != "<xmlcomment>" && key != "<xmltext>") {
                ++elements;
                pending.push_back(&child);
            }
    }
    return elements;
}

// Levels below the root, counted without recursion.
int depthOf(const pt::ptree& root)
{
    int deepest = 0;
    std::vector<std::pair<const pt::ptree*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const auto& child : *node)
            pending.emplace_back(&child.second, depth + 1);
    }
    return deepest;
}

// What the store's reader builds, parsed here once more when the guard lets the text pass.
void checkDepthGuard(int format, bool trimWhitespace, std::string text)
{
    const TreeSyntax syntax = format == Preferences::FORMAT_INFO ? TreeSyntax::INFO
                              : format == Preferences::FORMAT_XML ? TreeSyntax::XML
                                                                  : TreeSyntax::JSON;
    if (format == Preferences::FORMAT_INFO)
        dropInfoDirectives(text);
    const int scanned = treeNestingDepth(text.data(), text.size(), syntax);
    if (scanned > MAX_TREE_NESTING)
        return;
    std::istringstream in(text);
    pt::ptree tree;
    try {
        if (format == Preferences::FORMAT_INFO)
            pt::read_info(in, tree);
        else if (format == Preferences::FORMAT_XML)
            pt::read_xml(in, tree, pt::xml_parser::no_comments | (trimWhitespace ? pt::xml_parser::trim_whitespace : 0));
        else
            pt::read_json(in, tree);
    } catch (const pt::ptree_error&) {
        return;
    }
    // INFO keys sit one level below their braces, XML attributes two below their element.
    fuzzRequire(depthOf(tree) <= scanned + 2, "the depth guard sees the depth the reader builds");
    if (format == Preferences::FORMAT_XML)
        fuzzRequire(xmlElementCount(text.data(), text.size(), SIZE_MAX - 1) >= elementsOf(tree),
                    "the element count sees every element the reader builds");
}

Preferences* openStore(Preferences& store, const std::string& path, int format, bool trimWhitespace)
{
    store.SetFilename(path.c_str());
    store.SetResetOnError(0);
    store.SetFormat(format);
    store.SetTrimWhitespace(trimWhitespace);
    return &store;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // An include the INFO reader would follow: relative names resolve in the working folder.
    std::filesystem::current_path(fuzzFolders().Temp());
    writeFuzzFile(fuzzFolders().Temp("outside.info"), "outside 1\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int format = data[0] == 'x' || data[0] == 'X' ? Preferences::FORMAT_XML
                       : data[0] == 'i'                  ? Preferences::FORMAT_INFO
                                                         : Preferences::FORMAT_JSON;
    const bool trimWhitespace = data[0] == 'X';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    checkDepthGuard(format, trimWhitespace, text);

    const std::string path = fuzzFolders().Save("settings.cfg");
    writeFuzzFile(path, text);
    Preferences first;
    if (!openStore(first, path, format, trimWhitespace)->Load())
        return 0;
    fuzzRequire(!first.Exists("outside") || text.find("outside") != std::string::npos,
                "a settings file brings in no other file");
    fuzzRequire(first.Save(), "a file that loads can be saved");
    const std::string saved = readTextFile(path);
    fuzzRequire(saved.size() <= 64 + text.size() * 16 * MAX_TREE_NESTING, "saving stays within a bound of the file");

    // A store that trims white space collapses the runs of a CDATA section only when it reads
    // them back as plain text: its text settles one save later.
    std::string previous = saved;
    for (int generation = trimWhitespace ? 2 : 1; generation > 0; --generation) {
        previous = readTextFile(path);
        Preferences again;
        fuzzRequire(openStore(again, path, format, trimWhitespace)->Load(), "what is saved loads again");
        fuzzRequire(again.Save(), "what loads again can be saved");
    }
    fuzzRequire(readTextFile(path) == previous, "saving what was loaded again writes the same text");
    return 0;
}
