// The help browser's window: the table of contents on the left; on the right the search bar
// and the page, drawn from its markup with links, images and the current match highlighted.
#include "zoomHelpTool.h"

#include "HelpBrowser.h"
#include "HelpPictures.h"

#include "debug/DebugTools.h"
#include "debug/commonDBTools.h"
#include "debug/editor/TextEditorInstance.h"

#include "common/art/commonSheets.h"
#include "core/pathnames.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/display/cp_screen.h"
#include "platform/input/cp_event.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/ptree.hpp>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pt = boost::property_tree;

namespace {

constexpr float kContentsWidth = 230;

// The pictures and heading fonts that last from one frame to the next. A null font pointer is a
// valid state and means that the level is drawn in the current font.
struct HelpGraphics {
    HelpPictures pictures;
    ImFont* headingFonts[3] = {};
};

// The static is built on the first call, so there is no start-up order to keep; later calls return
// the same object.
HelpGraphics& graphics()
{
    static HelpGraphics g;
    return g;
}

// Level 0 is body text, and levels 1 to 3 map to headingFonts[0] to [2]; a level above 3 would
// read past the array. A heading whose font was not made falls back to the current font, so text
// can be measured and drawn without heading fonts.
ImFont* levelFont(int level)
{
    ImFont* heading = level > 0 ? graphics().headingFonts[level - 1] : nullptr;
    return heading ? heading : ImGui::GetFont();
}

// The window's measures, asked for only when the page is laid out anew: a new layout is a new
// page for the pictures' count.
HelpMetrics windowMetrics(HelpBrowser& browser)
{
    HelpGraphics& g = graphics();
    g.pictures.BeginPage();
    const ImGuiStyle& style = ImGui::GetStyle();
    HelpMetrics metrics;
    metrics.indentStep = style.IndentSpacing;
    metrics.bulletWidth = ImGui::GetTreeNodeToLabelSpacing();
    metrics.itemSpacing = style.ItemSpacing.y;
    // Body text plus the three heading levels, in the numbering levelFont takes.
    for (int level = 0; level < 4; ++level)
        metrics.lineHeight[level] = levelFont(level)->FontSize;
    // The width is measured without wrapping, since FLT_MAX sets no limit. It has to use the font
    // that PageRenderer::Words pushes for the same level, or the drawn words would not fit the
    // places the layout gave them.
    metrics.textWidth = [](int level, const char* begin, const char* end) {
        ImFont* font = levelFont(level);
        return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, begin, end).x;
    };
    metrics.picture = [&browser, &g](const std::string& target) {
        return g.pictures.Picture(browser.HelpFilePath(target));
    };
    return metrics;
}

// Draws the runs of the laid-out page that the region shows, and sizes the region to the whole
// page, so a long page costs a frame no more than a short one.
class PageRenderer {
public:
    PageRenderer(HelpBrowser& browser, const HelpPageLayout& layout, const HelpMatch* match)
        : browser(browser), page(browser.page), layout(layout), match(match)
    {
    }

    // Draws in three steps: move the scroll position to the match if asked, draw the runs inside
    // the visible band, then claim the size of the whole page. Run positions are relative to the
    // page, so the cursor position at entry is added to each of them.
    void Draw(bool scrollToMatch)
    {
        const ImVec2 origin = ImGui::GetCursorPos();
        if (scrollToMatch && match) {
            const size_t at = layout.RunAt(match->first);
            if (at < layout.runs.size()) {
                const HelpRun& run = layout.runs[at];
                // The sum gives the run's middle in scrolled content. SetScrollFromPosY wants a
                // position relative to the visible window, so the current scroll is taken off; 0.5
                // puts that point at half the window's height.
                ImGui::SetScrollFromPosY(origin.y + run.y + run.height * 0.5f - ImGui::GetScrollY(), 0.5f);
            }
        }
        // The visible band in page coordinates. With the page starting at 8, a scroll of 500 and a
        // window 400 high, top is 492 and bottom 892.
        const float top = ImGui::GetScrollY() - origin.y;
        const float bottom = top + ImGui::GetWindowHeight();
        // The loop ends at the first run that starts below the band, so it relies on the runs
        // being ordered by y.
        for (size_t i = layout.FirstRunBelow(top); i < layout.runs.size() && layout.runs[i].y <= bottom; ++i) {
            const HelpRun& run = layout.runs[i];
            ImGui::SetCursorPos(ImVec2(origin.x + run.x, origin.y + run.y));
            switch (run.kind) {
            case HelpRun::Text:
            case HelpRun::Link: Words(run); break;
            case HelpRun::Picture: Picture(run); break;
            case HelpRun::Bullet: ImGui::Bullet(); break;
            case HelpRun::Separator: ImGui::Separator(); break;
            }
        }
        // The skipped runs add nothing to the content size. One empty item as large as the page
        // gives the scroll bars their full range, whichever runs were drawn.
        ImGui::SetCursorPos(origin);
        ImGui::Dummy(ImVec2(layout.width, layout.height));
    }

    size_t HoveredLink() const { return hoveredLink; }

    // The owner of the link that was under the mouse in the previous frame, or npos. A link may be
    // split over several runs, and those drawn before the hovered one can only learn of the hover
    // a frame later. Set it before Draw.
    size_t hoveredBefore = std::string::npos;

private:
    // A picture without a texture is drawn with the font atlas in its place, at the same size, so
    // the layout stays as measured. The text range of the run, if not empty, becomes the tooltip;
    // its length is passed because the range lies inside the page and has no terminator.
    void Picture(const HelpRun& run)
    {
        const HelpPictures::Texture texture = graphics().pictures.TextureOf(run.picture);
        if (texture.texture >= 0)
            ImGui::Image(reinterpret_cast<ImTextureID>(intptr_t(texture.texture)), ImVec2(run.width, run.height),
                         ImVec2(texture.u0, texture.v0), ImVec2(texture.u1, texture.v1));
        else
            ImGui::Image(ImGui::GetIO().Fonts->TexID, ImVec2(run.width, run.height));
        if (run.end > run.start && ImGui::IsItemHovered())
            ImGui::SetTooltip("%.*s", int(run.end - run.start), page.data() + run.start);
    }

    // The font stays pushed until the end because Highlight measures with the current font.
    // LinkPart asks about the last item, which must still be the text; Highlight may come between
    // them since it only adds to the draw list.
    void Words(const HelpRun& run)
    {
        ImFont* font = run.level > 0 ? graphics().headingFonts[run.level - 1] : nullptr;
        if (font)
            ImGui::PushFont(font);
        const bool link = run.kind == HelpRun::Link;
        if (link)
            ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
        // Taken before the text is submitted, which moves the cursor on.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::TextUnformatted(page.data() + run.start, page.data() + run.end);
        if (link)
            ImGui::PopStyleColor();
        Highlight(run, at);
        if (link)
            LinkPart(run);
        if (font)
            ImGui::PopFont();
    }

    // Marks the part of the run that the match covers; both are half-open ranges of page offsets.
    // For a run 100 to 120 and a match 110 to 130, from is 110 and to is 120, and the rest is
    // marked when the run holding it is drawn. The rectangle lies over the text, so its colour is
    // half transparent.
    void Highlight(const HelpRun& run, ImVec2 origin)
    {
        if (!match || match->second <= run.start || match->first >= run.end)
            return;
        const size_t from = std::max(run.start, match->first), to = std::min(run.end, match->second);
        const float x1 = origin.x + ImGui::CalcTextSize(page.data() + run.start, page.data() + from).x;
        const float x2 = x1 + ImGui::CalcTextSize(page.data() + from, page.data() + to).x;
        const float y2 = origin.y + ImGui::GetTextLineHeight() + 1;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x1, origin.y), ImVec2(x2, y2), IM_COL32(255, 255, 0, 127));
    }

    // The underline lights up when this run is hovered or when another run of the same link was
    // hovered a frame ago. Only a run that is hovered now reports the link, shows the tooltip and
    // takes the click.
    void LinkPart(const HelpRun& link)
    {
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        const bool linkHovered = hovered || hoveredBefore == link.owner;
        const ImU32 underline = ImGui::GetColorU32(linkHovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), ImVec2(max.x, max.y), underline);
        if (!hovered)
            return;
        hoveredLink = link.owner;
        ImGui::SetTooltip("%s Open\n%.*s", "", int(link.targetEnd - link.targetStart), page.data() + link.targetStart);
        // The target goes out as a string of its own, cut from the page by its offsets.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            browser.FollowLink(page.substr(link.targetStart, link.targetEnd - link.targetStart));
    }

    HelpBrowser& browser;
    const std::string& page;
    const HelpPageLayout& layout;
    const HelpMatch* match;
    size_t hoveredLink = std::string::npos;
};

// Draws one level of the contents and calls itself for the children of each open entry. The tree
// is the parsed XML itself, so attributes and comments turn up as children and are passed over.
void contentsTree(HelpBrowser& browser, const pt::ptree& node)
{
    for (const auto& [tag, entry] : node) {
        if (tag == "<xmlattr>" || tag == "<xmlcomment>")
            continue;
        const std::string name = helpEntryAttribute(entry, "name");
        // Entries start open and then keep the state the user gives them. An entry in the chain is
        // forced open by the second call, which replaces the first; entries are compared by
        // address, so equal names are not confused.
        ImGui::SetNextItemOpen(true, ImGuiCond_Once);
        if (std::find(browser.chain.begin(), browser.chain.end(), &entry) != browser.chain.end())
            ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        ImGuiTreeNodeFlags flags =
            ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        // The attributes count as one child: an entry with attributes and nothing else has size 1
        // and count 1, which gives 0 and makes it a leaf.
        const bool leaf = entry.size() - entry.count("<xmlattr>") == 0;
        if (leaf)
            flags |= ImGuiTreeNodeFlags_Leaf;
        if (name == browser.pageName)
            flags |= ImGuiTreeNodeFlags_Selected;
        // The entry's address serves as the ID, so entries with the same name keep separate open
        // states. The name goes through "%s" so that a percent sign in it is not read as a format.
        const bool open = ImGui::TreeNodeEx(static_cast<const void*>(&entry), flags, "%s", name.c_str());
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
            browser.SelectEntry(entry);
        if (open) {
            contentsTree(browser, entry);
            ImGui::TreePop();
        }
    }
}

// Handles shortcuts, the search field, the options and the step buttons, and keeps the matches up
// to date. It must run before the page is drawn, which uses the current match. It only ever sets
// scrollToMatch to true, so the caller starts it at false.
void searchBar(HelpBrowser& browser, bool& scrollToMatch)
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Find:");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Ctrl + F");
    ImGui::SameLine();
    bool focusSearch = false;
    // The test covers the whole help window, so the shortcuts also work while the table of
    // contents has the focus.
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.KeyCtrl && ImGui::IsKeyPressed('F'))
            focusSearch = true;
        else if (ImGui::IsKeyPressed(CP_KEY_F1 + 2)) {
            browser.StepMatch(io.KeyShift ? -1 : 1);
            scrollToMatch = true;
        }
    }
    // The focus request applies to the next widget, so it has to stand directly before the search
    // field.
    if (focusSearch)
        ImGui::SetKeyboardFocusHere();
    // Leaves 250 pixels for the controls on the right but never shrinks below 50: with 600
    // available the field gets 350, with 280 it gets 50.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 250, 50.0f));
    bool changed = false;
    // With EnterReturnsTrue the field reports only the Enter key, so typing is detected by
    // comparing the text with this copy.
    const std::string before = browser.searchText;
    if (ImGui::InputText("##search_input", &browser.searchText,
                         ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue)) {
        // An offset of -1 means the widget just submitted. Enter would otherwise end the editing;
        // this way it can be pressed again to step further.
        ImGui::SetKeyboardFocusHere(-1);
        browser.StepMatch(1);
        scrollToMatch = true;
    }
    changed = browser.searchText != before;
    if (changed || browser.searchMode != browser.lastSearchMode || browser.pageChanged) {
        // Remembered because the flag is cleared before it decides what happens to the view.
        const bool pageChange = browser.pageChanged;
        browser.Search();
        browser.lastSearchMode = browser.searchMode;
        browser.pageChanged = false;
        // A new page selects its first match but stays where it is, so opening a page does not
        // jump away from its top. A changed text or mode brings the match into view.
        if (pageChange)
            browser.matchIndex = 0;
        else
            scrollToMatch = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("aA"))
        ImGui::OpenPopup("search_options");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Search Options.");
    // The buttons write the mode number directly. The comparison above has already run in this
    // frame, so a new choice leads to a search in the next one.
    if (ImGui::BeginPopup("search_options")) {
        ImGui::RadioButton("Case Insensitive", &browser.searchMode, 0);
        ImGui::RadioButton("Case Sensitive", &browser.searchMode, 1);
        ImGui::RadioButton("Regex (Case Insensitive)", &browser.searchMode, 2);
        ImGui::RadioButton("Regex (Case Sensitive)", &browser.searchMode, 3);
        ImGui::EndPopup();
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("|");
    ImGui::SameLine();
    if (ImGui::Button("Prev")) {
        browser.StepMatch(-1);
        scrollToMatch = true;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Shift + F3");
    ImGui::SameLine();
    if (ImGui::Button("Next")) {
        browser.StepMatch(1);
        scrollToMatch = true;
    }
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("F3");
    ImGui::SameLine();
    browser.StepMatch(0);
    // The index counts from zero: index 0 among 12 matches is shown as (1 of 12).
    if (browser.matches.empty())
        ImGui::TextUnformatted("(0 of 0)");
    else
        ImGui::Text("(%i of %u)", browser.matchIndex + 1, unsigned(browser.matches.size()));
    ImGui::Separator();
}

// Adds an editor to the list, picks its highlighting by file extension and brings the text editor
// tool forward. An extension outside the lists keeps the editor's initial language.
void openSource(const std::string& path)
{
    std::list<TextEditorInstance>& instances = getTextEditorInstances();
    instances.emplace_back(path.c_str());
    TextEditorInstance& instance = instances.back();
    std::string extension = getFileExtension(path.c_str());
    // Lower case lets ".CPP" match as well. The unsigned parameter matters because tolower is
    // undefined for negative characters.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".c" || extension == ".cpp" || extension == ".h" || extension == ".hpp")
        instance.editor.SetLanguageDefinition(TextEditor::LanguageDefinition::CPlusPlus());
    else if (extension == ".xml")
        instance.editor.SetLanguageDefinition(TextEditor::LanguageDefinition::XML());
    else if (extension == ".lua")
        instance.editor.SetLanguageDefinition(TextEditor::LanguageDefinition::Lua());
    instance.focusRequest = true;
    getDebugTools().OpenTool("text_editor");
}

} // namespace

// Prepares the picture sheet, then the contents and start page, then the fonts. The contents are
// loaded before a page is opened by name. Without an ImGui context the fonts are left out and
// levelFont falls back to the current font.
void prepareZoomHelp(const char* tocPath)
{
    HelpGraphics& g = graphics();
    HelpBrowser& browser = getHelpBrowser();
    g.pictures.Clear();
    // Laid out like the native sheet; its pages are filled as pictures are first shown.
    const SpriteSheet& native = getCommonNativeSheet();
    // A native sheet without a page size has no layout to copy, so 800 by 480 with pages of 1024
    // is used instead.
    const bool laidOut = native.GetPageSize() > 0;
    SpriteSheet& sheet = g.pictures.sheet;
    if (sheet.Create(laidOut ? native.GetDesignWidth() : 800, laidOut ? native.GetDesignHeight() : 480,
                     laidOut ? native.GetPageSize() : 1024)) {
        sheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
        sheet.RecreateTextures(false);
    }
    browser.LoadContents(tocPath);
    browser.scrollToTop = true;
    browser.OpenPageByName("Zoom Framework");
    if (ImGui::GetCurrentContext()) {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        // Levels 1 to 3, largest first. They are 4, 3 and 2 times the 13 pixels of ImGui's default
        // font, a bitmap-style face that stays sharp at whole multiples; no oversampling and
        // snapping to pixels serve the same end.
        const float sizes[3] = {52, 39, 26};
        for (int level = 0; level < 3; ++level) {
            ImFontConfig config;
            config.OversampleH = config.OversampleV = 1;
            config.PixelSnapH = true;
            config.SizePixels = sizes[level];
            g.headingFonts[level] = atlas.AddFontDefault(&config);
        }
    }
}

void restoreZoomHelpGraphics()
{
    graphics().pictures.sheet.ConvertToDisplayFormat();
}

void terminateZoomHelp()
{
    HelpGraphics& g = graphics();
    g.pictures.sheet.Destroy();
    g.pictures.Clear();
    getHelpBrowser().Clear();
    // The fonts belong to the ImGui atlas, so the pointers are only forgotten, not deleted.
    for (ImFont*& font : g.headingFonts)
        font = nullptr;
}

void zoomHelpDBToolCallback(bool* open)
{
    // Static, so the tool takes one place from the window sequence at its first call and not a new
    // one each frame.
    static const DBToolWindowPos first = getNextDBToolWindowPos();
    // Carries the hovered link from one frame's renderer to the next, since a renderer lives for a
    // single frame.
    static size_t hoveredLink = std::string::npos;
    HelpBrowser& browser = getHelpBrowser();
    ImGui::SetNextWindowPos(ImVec2(first.x, first.y), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(800, 546), ImGuiCond_Once);
    ImGui::Begin("Zoom Help", open);

    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 5);
    ImGui::BeginChild("ChildL", ImVec2(kContentsWidth, ImGui::GetContentRegionAvail().y), true,
                      ImGuiWindowFlags_MenuBar);
    if (ImGui::BeginMenuBar()) {
        if (ImGui::BeginMenu("Table of Contents")) {
            ImGui::Checkbox("Raw Text Mode (cut&paste ready)", &browser.rawMode);
            ImGui::EndMenu();
        }
        ImGui::EndMenuBar();
    }
    contentsTree(browser, browser.Contents());
    // Clearing the chain after the tree is drawn limits the forced opening to one frame; otherwise
    // the user could not close those entries.
    browser.chain.clear();
    ImGui::EndChild();
    ImGui::PopStyleVar();

    ImGui::SameLine();
    // The outer child holds the search bar and the inner one the page, so the bar stays in place
    // while the page scrolls. The width is what the contents leave over: 784 of content gives 554.
    ImGui::BeginChild("ChildROuter",
                      ImVec2(ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x -
                                 kContentsWidth,
                             ImGui::GetContentRegionAvail().y),
                      false);
    bool scrollToMatch = false;
    if (!browser.rawMode)
        searchBar(browser, scrollToMatch);
    ImGui::BeginChild("ChildRInner", ImVec2(0, 0), false,
                      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoMove);
    if (browser.rawMode) {
        // The field edits the page text in place, so the browser has to be told that what it
        // derived from the text is out of date.
        if (ImGui::InputTextMultiline("##rawtext", &browser.page, ImVec2(-FLT_MIN, -FLT_MIN)))
            browser.MarkPageChanged();
    } else {
        // The measures are passed as a function, so they are gathered only if the browser needs a
        // new layout. The renderer keeps references to the layout and the page and must not
        // outlive this frame.
        const HelpPageLayout& layout = browser.PageLayout(ImGui::GetContentRegionAvail().x,
                                                          [&browser] { return windowMetrics(browser); });
        PageRenderer renderer(browser, layout, browser.CurrentMatch());
        renderer.hoveredBefore = hoveredLink;
        renderer.Draw(scrollToMatch);
        hoveredLink = renderer.HoveredLink();
    }
    // Comes after drawing, when the renderer no longer uses its references to the page and layout,
    // and before the scroll check, so a request for the top is met in the same frame.
    browser.TakePageRequest();
    if (browser.scrollToTop) {
        // SetScrollY acts on the current window, so this has to happen before the inner child
        // ends.
        ImGui::SetScrollY(0);
        browser.scrollToTop = false;
    }
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::End();

    // Handled after the help window is closed; an empty path means that no source was asked for.
    const std::string source = browser.TakeSourceRequest();
    if (!source.empty())
        openSource(source);
}
