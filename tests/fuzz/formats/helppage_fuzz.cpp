// Help pages and tables of contents as the help folder holds them. Properties: every piece of
// a page lies inside the page's text with its target after it; every search match lies inside
// a piece the page shows; the page's layout keeps its runs inside the page, in the page's order,
// row under row and no wider than the measures allow; a table of contents reads without end, and
// opening the start page from it keeps the page inside the size limit.
#include "debug/help/HelpBrowser.h"
#include "debug/help/helpLayout.h"
#include "debug/help/helpMarkup.h"

#include "fuzz/fuzzing.h"

#include <string>

namespace {

// A unit a character, rows of 10 with 2 between, pictures of 5 x 40; the page 60 units wide.
void checkLayout(const std::string& text)
{
    HelpMetrics metrics;
    metrics.indentStep = 4;
    metrics.bulletWidth = 3;
    metrics.itemSpacing = 2;
    for (float& height : metrics.lineHeight)
        height = 10;
    metrics.textWidth = [](int, const char* begin, const char* end) { return float(end - begin); };
    int pictures = 0;
    metrics.picture = [&pictures](const std::string&) { return HelpPictureSize{pictures++, 5, 40}; };
    const HelpPageLayout layout = layoutHelpPage(text, metrics, 60);
    size_t end = 0;
    float y = 0;
    for (const HelpRun& run : layout.runs) {
        fuzzRequire(run.start <= run.end && run.end <= text.size(), "a run inside the page");
        fuzzRequire(run.end >= end, "runs in the page's order");
        fuzzRequire(run.y >= y && run.y + run.height <= layout.height, "rows top to bottom, inside the page");
        fuzzRequire(run.x >= 0 && run.x + run.width <= layout.width, "runs inside the page's width");
        end = run.end;
        y = run.y;
    }
    fuzzRequire(layout.runs.size() <= 3 * text.size() + 3, "runs bounded by the page");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<HelpLine> lines = parseHelpPage(text);
    for (const HelpLine& line : lines) {
        fuzzRequire(line.heading >= 0 && line.heading <= 3, "a heading level from 0 to 3");
        for (const HelpPiece& piece : line.pieces) {
            fuzzRequire(piece.start <= piece.end && piece.end <= text.size(), "a piece inside the page");
            if (piece.kind != HelpPiece::Text)
                fuzzRequire(piece.end < piece.targetStart && piece.targetStart <= piece.targetEnd &&
                                piece.targetEnd < text.size() && text[piece.targetEnd] == ')',
                            "a target after its text, closed by a bracket");
        }
    }
    for (int mode = 0; mode < 4; ++mode) {
        const std::string query = text.substr(0, std::min<size_t>(text.size(), 3));
        for (const HelpMatch& match : searchHelpPage(text, query, mode))
            fuzzRequire(match.first < match.second && match.second <= text.size(), "a match inside the page");
    }

    checkLayout(text);

    const std::string contents = fuzzFolders().Data("table_of_contents.xml");
    writeFuzzFile(contents, text);
    HelpBrowser browser;
    browser.LoadContents(contents);
    browser.OpenPageByName("Zoom Framework");
    fuzzRequire(browser.page.size() <= HelpBrowser::MAX_FILE_BYTES, "a page within the limit");
    return 0;
}
