// The help browser's window: the table of contents on the left; on the right the search bar
// and the page, drawn from its markup with links, images and the current match highlighted.
#include "zoomHelpTool.h"

#include "HelpBrowser.h"

#include "debug/DebugTools.h"
#include "debug/commonDBTools.h"
#include "debug/editor/TextEditorInstance.h"

#include "common/art/commonSheets.h"
#include "core/pathnames.h"
#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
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

struct HelpGraphics {
    SpriteSheet sheet;
    ImageList images;
    ImFont* headingFonts[3] = {};
};

HelpGraphics& graphics()
{
    static HelpGraphics g;
    return g;
}

struct HelpImage {
    bool valid = false;
    ImTextureID texture = nullptr;
    ImVec2 size;
    ImVec2 uv0, uv1;
};

// What a page's image shows: the picture from the help folder on the help sheet, else the
// interface's own texture as a placeholder square.
HelpImage helpImage(const std::string& target)
{
    HelpGraphics& g = graphics();
    HelpImage image;
    image.valid = true;
    const std::string path = getHelpBrowser().HelpFilePath(target);
    Image* picture = path.empty() ? nullptr : g.images.Load(path.c_str(), cp_getPixelFormat());
    if (picture && g.sheet.GetPageSize() > 0) {
        g.images.AddNewToSpriteSheet(&g.sheet, false);
        g.images.UpdateSprites(&g.sheet);
        const int texture = g.sheet.GetSpriteTexture(picture->spriteIndex, 0);
        const ClipRect r = g.sheet.GetSpritePieceRect(picture->spriteIndex, 0);
        if (texture >= 0 && r.x1 >= 0) {
            const float page = float(g.sheet.GetPageSize());
            image.texture = reinterpret_cast<ImTextureID>(intptr_t(texture));
            image.uv0 = ImVec2(float(r.x1) / page, float(r.y1) / page);
            image.uv1 = ImVec2(float(r.x2) / page, float(r.y2) / page);
            image.size = ImVec2(float(r.x2 - r.x1 + 1), float(r.y2 - r.y1 + 1));
            return image;
        }
    }
    image.texture = ImGui::GetIO().Fonts->TexID;
    image.uv0 = ImVec2(0, 0);
    image.uv1 = ImVec2(1, 1);
    image.size = ImVec2(51.2f, 51.2f);
    return image;
}

// Lays pieces of text out word by word, so that links and highlights flow with the text.
class PageRenderer {
public:
    PageRenderer(HelpBrowser& browser, const HelpMatch* match, bool scrollToMatch)
        : browser(browser), page(browser.page), match(match), scrollToMatch(scrollToMatch)
    {
    }

    void Line(const HelpLine& line)
    {
        const float step = ImGui::GetStyle().IndentSpacing;
        int steps = line.leadingSpaces / 2 - (line.bullet ? 1 : 0);
        steps = std::max(steps, 0);
        const float indent = step * float(steps);
        if (indent > 0)
            ImGui::Indent(indent);
        ImFont* font = nullptr;
        if (line.heading > 0) {
            ImGui::NewLine();
            font = graphics().headingFonts[line.heading - 1];
            if (font)
                ImGui::PushFont(font);
        }
        // The bullet leaves the cursor after it on its line; wrapped lines align with the text.
        float bulletIndent = 0;
        if (line.bullet) {
            ImGui::Bullet();
            bulletIndent = ImGui::GetTreeNodeToLabelSpacing();
            ImGui::Indent(bulletIndent);
        }
        lineEmpty = true;
        for (const HelpPiece& piece : line.pieces)
            Piece(piece);
        if (lineEmpty)
            ImGui::NewLine();
        if (bulletIndent > 0)
            ImGui::Unindent(bulletIndent);
        if (font)
            ImGui::PopFont();
        if (line.heading > 0) {
            ImGui::Separator();
            ImGui::NewLine();
        }
        if (indent > 0)
            ImGui::Unindent(indent);
    }

    size_t HoveredLink() const { return hoveredLink; }

private:
    void Piece(const HelpPiece& piece)
    {
        if (scrollToMatch && match && match->first >= piece.start && match->first < piece.end) {
            ImGui::SetScrollHereY(0.5f);
            scrollToMatch = false;
        }
        if (piece.kind == HelpPiece::Image) {
            ImagePiece(piece);
            return;
        }
        Words(piece.start, piece.end, piece.kind == HelpPiece::Link ? &piece : nullptr);
    }

    void ImagePiece(const HelpPiece& piece)
    {
        const std::string target = page.substr(piece.targetStart, piece.targetEnd - piece.targetStart);
        const HelpImage image = helpImage(target);
        if (!lineEmpty)
            ImGui::SameLine(0, 0);
        lineEmpty = false;
        ImGui::Image(image.texture, image.size, image.uv0, image.uv1);
        if (piece.end > piece.start && ImGui::IsItemHovered())
            ImGui::SetTooltip("%.*s", int(piece.end - piece.start), page.data() + piece.start);
    }

    void Words(size_t start, size_t end, const HelpPiece* link)
    {
        const ImVec4 linkColour = ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered);
        const bool linkHovered = link && hoveredBefore == link->start;
        size_t at = start;
        while (at < end) {
            size_t wordEnd = at;
            while (wordEnd < end && page[wordEnd] == ' ')
                ++wordEnd;
            while (wordEnd < end && page[wordEnd] != ' ')
                ++wordEnd;
            const char* b = page.data() + at;
            const char* e = page.data() + wordEnd;
            const float width = ImGui::CalcTextSize(b, e).x;
            if (!lineEmpty) {
                ImGui::SameLine(0, 0);
                if (width > ImGui::GetContentRegionAvail().x) {
                    ImGui::NewLine();
                    if (*b == ' ')
                        ++b, ++at;
                }
            }
            lineEmpty = false;
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            if (link)
                ImGui::PushStyleColor(ImGuiCol_Text, linkColour);
            ImGui::TextUnformatted(b, e);
            if (link)
                ImGui::PopStyleColor();
            Highlight(at, wordEnd, origin);
            if (link)
                LinkPart(*link, linkHovered);
            at = wordEnd;
        }
    }

    void Highlight(size_t start, size_t end, ImVec2 origin)
    {
        if (!match || match->second <= start || match->first >= end)
            return;
        const size_t from = std::max(start, match->first), to = std::min(end, match->second);
        const float x1 = origin.x + ImGui::CalcTextSize(page.data() + start, page.data() + from).x;
        const float x2 = x1 + ImGui::CalcTextSize(page.data() + from, page.data() + to).x;
        const float y2 = origin.y + ImGui::GetTextLineHeight() + 1;
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x1, origin.y), ImVec2(x2, y2), IM_COL32(255, 255, 0, 127));
    }

    void LinkPart(const HelpPiece& link, bool linkHovered)
    {
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        const ImU32 underline = ImGui::GetColorU32(linkHovered || hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), ImVec2(max.x, max.y), underline);
        if (!hovered)
            return;
        hoveredLink = link.start;
        ImGui::SetTooltip("%s Open\n%.*s", "", int(link.targetEnd - link.targetStart), page.data() + link.targetStart);
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left))
            browser.FollowLink(page.substr(link.targetStart, link.targetEnd - link.targetStart));
    }

public:
    size_t hoveredBefore = std::string::npos;

private:
    HelpBrowser& browser;
    const std::string& page;
    const HelpMatch* match;
    bool scrollToMatch;
    bool lineEmpty = true;
    size_t hoveredLink = std::string::npos;
};

void contentsTree(HelpBrowser& browser, const pt::ptree& node)
{
    for (const auto& [tag, entry] : node) {
        if (tag == "<xmlattr>" || tag == "<xmlcomment>")
            continue;
        const std::string name = helpEntryAttribute(entry, "name");
        ImGui::SetNextItemOpen(true, ImGuiCond_Once);
        if (std::find(browser.chain.begin(), browser.chain.end(), &entry) != browser.chain.end())
            ImGui::SetNextItemOpen(true, ImGuiCond_Always);
        ImGuiTreeNodeFlags flags =
            ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        const bool leaf = entry.size() - entry.count("<xmlattr>") == 0;
        if (leaf)
            flags |= ImGuiTreeNodeFlags_Leaf;
        if (name == browser.pageName)
            flags |= ImGuiTreeNodeFlags_Selected;
        const bool open = ImGui::TreeNodeEx(static_cast<const void*>(&entry), flags, "%s", name.c_str());
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left))
            browser.SelectEntry(entry);
        if (open) {
            contentsTree(browser, entry);
            ImGui::TreePop();
        }
    }
}

void searchBar(HelpBrowser& browser, bool& scrollToMatch)
{
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted("Find:");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Ctrl + F");
    ImGui::SameLine();
    bool focusSearch = false;
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.KeyCtrl && ImGui::IsKeyPressed('F'))
            focusSearch = true;
        else if (ImGui::IsKeyPressed(CP_KEY_F1 + 2)) {
            browser.StepMatch(io.KeyShift ? -1 : 1);
            scrollToMatch = true;
        }
    }
    if (focusSearch)
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 250, 50.0f));
    bool changed = false;
    const std::string before = browser.searchText;
    if (ImGui::InputText("##search_input", &browser.searchText,
                         ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue)) {
        ImGui::SetKeyboardFocusHere(-1);
        browser.StepMatch(1);
        scrollToMatch = true;
    }
    changed = browser.searchText != before;
    if (changed || browser.searchMode != browser.lastSearchMode || browser.pageChanged) {
        const bool pageChange = browser.pageChanged;
        browser.Search();
        browser.lastSearchMode = browser.searchMode;
        browser.pageChanged = false;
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
    if (browser.matches.empty())
        ImGui::TextUnformatted("(0 of 0)");
    else
        ImGui::Text("(%i of %u)", browser.matchIndex + 1, unsigned(browser.matches.size()));
    ImGui::Separator();
}

void openSource(const std::string& path)
{
    std::list<TextEditorInstance>& instances = getTextEditorInstances();
    instances.emplace_back(path.c_str());
    TextEditorInstance& instance = instances.back();
    std::string extension = getFileExtension(path.c_str());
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

void prepareZoomHelp(const char* tocPath)
{
    HelpGraphics& g = graphics();
    HelpBrowser& browser = getHelpBrowser();
    g.images.Clear();
    // Laid out like the native sheet; its pages are filled as pictures are first shown.
    const SpriteSheet& native = getCommonNativeSheet();
    const bool laidOut = native.GetPageSize() > 0;
    if (g.sheet.Create(laidOut ? native.GetDesignWidth() : 800, laidOut ? native.GetDesignHeight() : 480,
                       laidOut ? native.GetPageSize() : 1024)) {
        g.sheet.ComputeTransform(cp_getScreenWidth(), cp_getScreenHeight());
        g.sheet.RecreateTextures(false);
    }
    browser.LoadContents(tocPath);
    browser.scrollToTop = true;
    browser.OpenPageByName("Zoom Framework");
    if (ImGui::GetCurrentContext()) {
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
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
    graphics().sheet.ConvertToDisplayFormat();
}

void terminateZoomHelp()
{
    HelpGraphics& g = graphics();
    g.sheet.Destroy();
    g.images.Clear();
    getHelpBrowser().Clear();
    for (ImFont*& font : g.headingFonts)
        font = nullptr;
}

void zoomHelpDBToolCallback(bool* open)
{
    static const DBToolWindowPos first = getNextDBToolWindowPos();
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
    browser.chain.clear();
    ImGui::EndChild();
    ImGui::PopStyleVar();

    ImGui::SameLine();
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
        if (ImGui::InputTextMultiline("##rawtext", &browser.page, ImVec2(-FLT_MIN, -FLT_MIN)))
            browser.pageChanged = true;
    } else {
        PageRenderer renderer(browser, browser.CurrentMatch(), scrollToMatch);
        renderer.hoveredBefore = hoveredLink;
        for (const HelpLine& line : parseHelpPage(browser.page))
            renderer.Line(line);
        hoveredLink = renderer.HoveredLink();
    }
    browser.TakePageRequest();
    if (browser.scrollToTop) {
        ImGui::SetScrollY(0);
        browser.scrollToTop = false;
    }
    ImGui::EndChild();
    ImGui::EndChild();
    ImGui::End();

    const std::string source = browser.TakeSourceRequest();
    if (!source.empty())
        openSource(source);
}
