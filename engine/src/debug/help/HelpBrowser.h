// The state of the help browser ("zoom_help"): the table of contents read from its XML file,
// the page shown, the requests its links make and the search over the page. Pages, images and
// source files are named relative to the help folder and never leave it; files larger than
// MAX_FILE_BYTES are refused. Game thread only.
#pragma once

#include "helpLayout.h"
#include "helpMarkup.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HelpBrowser {
public:
    static constexpr size_t MAX_FILE_BYTES = size_t(1) << 20;
    // Frames after a page load in which a followed link is dropped.
    static constexpr int PAGE_LOAD_FRAMES = 3;

    HelpBrowser();
    ~HelpBrowser();

    // Reads the table of contents; a missing or broken file leaves it empty or partly filled.
    // The folder of the file is the help folder.
    void LoadContents(const std::string& path);
    void Clear();
    const boost::property_tree::ptree& Contents() const { return *contents; }
    const std::string& Folder() const { return folder; }

    // Every entry of that name in document order; the last one wins. An unknown name changes
    // nothing.
    void OpenPageByName(const std::string& name);
    // A click on an entry of the table of contents.
    void SelectEntry(const boost::property_tree::ptree& entry);
    // A link's action: a web page opens in the browser, a source file and a page are requests.
    void FollowLink(const std::string& target);
    // The end of a drawn frame: a requested page opens unless a page was loaded just before.
    void TakePageRequest();
    // The requested source file's path, once; empty when none is requested or it is refused.
    std::string TakeSourceRequest();
    // The help folder's file of that name, or empty when the name leaves the folder.
    std::string HelpFilePath(const std::string& name) const;

    // The page laid out to a width. It is made again only after the page changed or for another
    // width; `measure` gives the metrics then, and is not called otherwise.
    const HelpPageLayout& PageLayout(float width, const std::function<HelpMetrics()>& measure);
    int LayoutsMade() const { return layoutsMade; }
    // The page's text changed: it is searched and laid out again (a load, or an edit in place).
    void MarkPageChanged();

    // The search over the page; the index wraps into the matches.
    void Search();
    void StepMatch(int delta);
    const HelpMatch* CurrentMatch() const;

    std::string page;
    std::string pageName;
    // The ancestors of the entry last opened by name, opened once by the table of contents.
    std::vector<const boost::property_tree::ptree*> chain;
    bool scrollToTop = false;
    bool pageChanged = false;
    bool rawMode = false;
    std::string searchText;
    int searchMode = 0;
    int lastSearchMode = 0;
    std::vector<HelpMatch> matches;
    int matchIndex = 0;

private:
    void LoadPage(const std::string& file);
    void Walk(const boost::property_tree::ptree& node, const std::string& name,
              std::vector<const boost::property_tree::ptree*>& ancestors);

    std::unique_ptr<boost::property_tree::ptree> contents;
    uint64_t pageVersion = 0;
    uint64_t layoutVersion = 0;
    float layoutWidth = -1;
    HelpPageLayout layout;
    int layoutsMade = 0;
    std::string folder;
    int pageLoadCountdown = 0;
    bool pageRequest = false;
    std::string requestedPage;
    bool sourceRequest = false;
    std::string sourceFile;
};

HelpBrowser& getHelpBrowser();

// The entry's attribute, or empty.
std::string helpEntryAttribute(const boost::property_tree::ptree& entry, const char* name);
