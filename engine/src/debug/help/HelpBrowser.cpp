/*
 * Keeps the state of a help viewer: a table of contents read from XML, the text of the current
 * page, its layout and its search matches. Entries are found by name or selected directly, and
 * LoadPage then brings in their file. Links to pages and source files are only noted by FollowLink
 * and collected later through TakePageRequest and TakeSourceRequest. Changes of the page go
 * through MarkPageChanged, whose version number makes PageLayout work again.
 */
#include "HelpBrowser.h"

#include "debug/editor/TextEditorInstance.h"

#include "core/formats/treeNesting.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/net/cp_web.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

namespace pt = boost::property_tree;

HelpBrowser& getHelpBrowser()
{
    static HelpBrowser browser;
    return browser;
}

// The XML parser of Boost keeps attributes under a child named <xmlattr>. A missing attribute
// gives an empty string, which callers take as absent.
std::string helpEntryAttribute(const pt::ptree& entry, const char* name)
{
    return entry.get<std::string>(std::string("<xmlattr>.") + name, "");
}

HelpBrowser::HelpBrowser() : contents(std::make_unique<pt::ptree>()) {}

HelpBrowser::~HelpBrowser() = default;

void HelpBrowser::LoadContents(const std::string& path)
{
    cp_assertGameThread("HelpBrowser::LoadContents");
    MarkPageChanged();
    contents->clear();
    // chain points at nodes inside contents, so it must be emptied whenever the tree is.
    chain.clear();
    const std::string file = cp_path(path.c_str());
    // Keeps the slash, so that HelpFilePath can append a name directly: help/toc.xml gives help/.
    folder = file.substr(0, file.find_last_of('/') + 1);
    std::string xml;
    if (!readTextFile(file, &xml, MAX_FILE_BYTES)) {
        cp_log("Help: cannot read the table of contents %s (missing, or larger than %zu bytes)\n", file.c_str(),
               MAX_FILE_BYTES);
        return;
    }
    // Checked before parsing because deep nesting costs stack, in Walk one call per level.
    if (nestingOverflowOffset(xml.data(), xml.size(), TreeSyntax::XML) != NESTING_OK) {
        cp_log("Help: %s nests more than %d entries deep; not read\n", file.c_str(), MAX_TREE_NESTING);
        return;
    }
    std::istringstream in(xml);
    try {
        pt::read_xml(in, *contents, pt::xml_parser::no_comments);
    } catch (const pt::xml_parser_error& e) {
        cp_log("Help: %s is no XML (line %lu: %s)\n", file.c_str(), e.line(), e.message().c_str());
    }
}

void HelpBrowser::Clear()
{
    MarkPageChanged();
    contents->clear();
    chain.clear();
    matches.clear();
}

// Returns an empty string for a refused name, so callers must test for that before opening
// anything.
std::string HelpBrowser::HelpFilePath(const std::string& name) const
{
    if (!isContainedHelpPath(name)) {
        cp_log("Help: \"%s\" is not a file of the help folder; refused\n", name.c_str());
        return "";
    }
    return cp_path((folder + name).c_str());
}

void HelpBrowser::LoadPage(const std::string& file)
{
    const std::string path = HelpFilePath(file);
    std::string text;
    if (!path.empty() && readTextFile(path, &text, MAX_FILE_BYTES)) {
        page = std::move(text);
        MarkPageChanged();
    } else if (!path.empty()) {
        cp_log("Help: cannot read %s (missing, or larger than %zu bytes)\n", path.c_str(), MAX_FILE_BYTES);
    }
    // Set whether or not the page was read; until it has run down, TakePageRequest discards
    // requests.
    pageLoadCountdown = PAGE_LOAD_FRAMES;
}

// Goes through the whole tree without stopping at a match, so of several entries with the same
// name the last one wins. ancestors holds the entries above the current one, not the entry itself.
void HelpBrowser::Walk(const pt::ptree& node, const std::string& name, std::vector<const pt::ptree*>& ancestors)
{
    for (const auto& [tag, child] : node) {
        if (tag == "<xmlattr>" || tag == "<xmlcomment>")
            continue;
        if (helpEntryAttribute(child, "name") == name) {
            const std::string file = helpEntryAttribute(child, "file");
            if (!file.empty())
                LoadPage(file);
            pageName = name;
            chain = ancestors;
            scrollToTop = true;
        }
        ancestors.push_back(&child);
        Walk(child, name, ancestors);
        ancestors.pop_back();
    }
}

void HelpBrowser::OpenPageByName(const std::string& name)
{
    cp_assertGameThread("HelpBrowser::OpenPageByName");
    std::vector<const pt::ptree*> ancestors;
    Walk(*contents, name, ancestors);
}

void HelpBrowser::SelectEntry(const pt::ptree& entry)
{
    // The placeholder stays when the entry has no file or its file cannot be read.
    page = "<none>";
    MarkPageChanged();
    const std::string file = helpEntryAttribute(entry, "file");
    if (!file.empty())
        LoadPage(file);
    pageName = helpEntryAttribute(entry, "name");
    scrollToTop = true;
}

void HelpBrowser::FollowLink(const std::string& target)
{
    cp_assertGameThread("HelpBrowser::FollowLink");
    std::string rest;
    switch (classifyHelpLink(target, &rest)) {
    case HelpLinkKind::Web: cp_openWebPage(rest.c_str(), false); break;
    case HelpLinkKind::SourceFile:
        sourceRequest = true;
        sourceFile = rest;
        break;
    case HelpLinkKind::Page:
        pageRequest = true;
        requestedPage = rest;
        break;
    }
}

void HelpBrowser::TakePageRequest()
{
    // Counts down before testing, so a count of 1 lets a request through in this same call. An
    // earlier request is dropped, not kept for later.
    if (pageLoadCountdown > 0)
        --pageLoadCountdown;
    if (pageLoadCountdown == 0 && pageRequest)
        OpenPageByName(requestedPage);
    pageRequest = false;
}

std::string HelpBrowser::TakeSourceRequest()
{
    if (!sourceRequest)
        return "";
    sourceRequest = false;
    std::string path = HelpFilePath(sourceFile);
    sourceFile.clear();
    return path;
}

void HelpBrowser::MarkPageChanged()
{
    pageChanged = true;
    ++pageVersion;
}

const HelpPageLayout& HelpBrowser::PageLayout(float width, const std::function<HelpMetrics()>& measure)
{
    // Lays out only the first time or after a new page or width; measure is not called otherwise.
    // The returned reference shows the new layout after the next change.
    if (layoutsMade == 0 || layoutVersion != pageVersion || layoutWidth != width) {
        layout = layoutHelpPage(page, measure(), width);
        layoutVersion = pageVersion;
        layoutWidth = width;
        ++layoutsMade;
    }
    return layout;
}

void HelpBrowser::Search()
{
    matches = searchHelpPage(page, searchText, searchMode);
}

// Wraps at both ends: with 5 matches, 4 goes on to 0 and 0 back to 4. With no matches the index
// ends at 0 or -1, and CurrentMatch answers both with null.
void HelpBrowser::StepMatch(int delta)
{
    matchIndex += delta;
    if (matchIndex >= int(matches.size()))
        matchIndex = 0;
    else if (matchIndex < 0)
        matchIndex = int(matches.size()) - 1;
}

// The pointer leads into matches and holds only until the next Search or Clear.
const HelpMatch* HelpBrowser::CurrentMatch() const
{
    if (matchIndex < 0 || size_t(matchIndex) >= matches.size())
        return nullptr;
    return &matches[size_t(matchIndex)];
}
