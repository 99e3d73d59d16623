// A downloaded document is bounded as a whole, whatever it repeats. For every kind of element
// the document reader makes, a document that repeats it past the bounds of one element (many
// elements, extreme sizes, one resource named many ways) is loaded without its scripts and
// drawn for a few frames, as the news screen shows its bulletin, and must stay within one
// allowance of processor time and memory for the whole document, showing its fallbacks. Each
// document is shown by a process of its own, which measures itself: its processor time (every
// thread) and its peak of memory over what it held before the load.
#include "GlTestScreen.h"
#include "occurrences.h"
#include "pictureFiles.h"

#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/images/Image.h"
#include "platform/cp_usage.h"
#include "platform/display/cp_screen.h"
#include "support/Sanitized.h"
#include "support/StillClock.h"
#include "support/TempFolders.h"
#include "text/fonts/FontCache.h"
#include "zoom/model/DocumentBudget.h"
#include "zoom/model/Zoom.h"
#include "zoom/widgets/ZGradient.h"
#include "zoom/widgets/ZImage.h"
#include "zoom/widgets/ZText.h"
#include "zoom/widgets/ZTextEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The allowance of one document: far above what any row takes (a few tenths of a second, tens
// of MiB), far below what the unbounded documents took (a minute, gigabytes). A sanitized build
// runs several times slower, reserves its own address space and takes the time of its slowest
// code.
constexpr double kCpuSeconds = kSanitized ? 80 : 10;
constexpr uint64_t kMemoryBytes = uint64_t(512) << 20;
constexpr int kFrames = 3;

// A document of the elements, `count` copies of the text, each with its number for %, counted
// from `first`.
std::string repeated(int count, const std::string& element, int first = 0)
{
    std::string body;
    for (int i = first; i < first + count; ++i) {
        std::string copy = element;
        for (size_t at = copy.find('%'); at != std::string::npos; at = copy.find('%', at + 1))
            copy.replace(at, 1, std::to_string(i));
        body += copy + "\n";
    }
    return body;
}

size_t objectsTagged(const ZObject& object, const std::string& tag)
{
    size_t count = object.GetTag() == tag ? 1 : 0;
    for (const ZObject* child : object.GetChildren())
        count += objectsTagged(*child, tag);
    return count;
}

size_t objectsBelow(const ZObject& object)
{
    size_t count = object.GetChildren().size();
    for (const ZObject* child : object.GetChildren())
        count += objectsBelow(*child);
    return count;
}

std::vector<const ZImage*> imagesOf(const ZObject& object)
{
    std::vector<const ZImage*> images;
    if (const auto* image = dynamic_cast<const ZImage*>(&object))
        images.push_back(image);
    for (const ZObject* child : object.GetChildren()) {
        const std::vector<const ZImage*> more = imagesOf(*child);
        images.insert(images.end(), more.begin(), more.end());
    }
    return images;
}

struct Shown {
    Zoom& zoom;
    std::string log;
    // What the layers below the interface (fonts, pictures) wrote to the process's console.
    std::string console;
};

// One document: the element kind it repeats, how, the files it needs written into its folder
// (returning its body), and what it must show of its fallbacks (empty when it does). A row
// whose document is not bounded yet names the fault still open; it is listed, not shown.
struct DocumentRow {
    std::string kind;
    std::string repeats;
    std::function<std::string(const std::string& folder)> write;
    std::function<std::string(const Shown&)> fallbacks;
    std::string open = {};
    int frames = kFrames;
    // The screen it is shown on; the design is the news screen's, scaled to fit.
    int screenWidth = 800, screenHeight = 480;
    // Whether the document is refused whole before it is read.
    bool refused = false;
};

// A row of every kind in turn stands for each of them.
const std::string kEveryKind = "every kind";
// A row of what each layer logs about a document: the reader, the fonts, the pictures.
const std::string kEveryLayer = "every layer";

// The elements each row repeats are all there, the document bounded by what it holds.
std::function<std::string(const Shown&)> holds(const std::string& tag, size_t count)
{
    return [tag, count](const Shown& shown) {
        const size_t held = objectsTagged(shown.zoom.Root(), tag);
        return held == count ? std::string() : std::to_string(held) + " " + tag + " elements, not " + std::to_string(count);
    };
}

// The elements are all there, and the document said once that they reached one of its
// allowances (its `line`): the first past it and every further one show their fallback.
std::function<std::string(const Shown&)> pastAllowance(const std::string& tag, size_t count, const std::string& line)
{
    return [tag, count, line](const Shown& shown) -> std::string {
        const std::string held = holds(tag, count)(shown);
        const size_t first = shown.log.find(line);
        if (!held.empty() || first == std::string::npos || shown.log.find(line, first + 1) != std::string::npos)
            return held + (held.empty() ? "" : "; ") + "\"" + line + "\" is not said exactly once";
        return "";
    };
}

std::function<std::string(const Shown&)> pastGeometry(const std::string& tag, size_t count)
{
    return pastAllowance(tag, count, "would take its document's geometry past");
}

// Past what the document paints in a frame, its further elements are left out of the frame.
std::function<std::string(const Shown&)> pastCover(const std::string& tag, size_t count)
{
    return pastAllowance(tag, count, "would take what its document paints in a frame past");
}

// Images of which at least one shows and the rest show their fallback, the document saying
// once that its pictures reached its allowance.
std::function<std::string(const Shown&)> someRefused(size_t count)
{
    return [count](const Shown& shown) -> std::string {
        const std::vector<const ZImage*> images = imagesOf(shown.zoom.Root());
        size_t pictures = 0;
        for (const ZImage* image : images)
            pictures += image->renderer.GetImage() ? 1 : 0;
        const std::string said = pastAllowance("IMAGE", count, "would take its document's pictures past")(shown);
        if (images.size() != count || pictures == 0 || pictures == count || !said.empty())
            return std::to_string(pictures) + " of " + std::to_string(images.size()) + " images show a picture" +
                   (said.empty() ? "" : "; ") + said;
        return "";
    };
}

// The document's lines, in the interface's log and the process's console, stay within its
// log's bound: the clock stands still, so one minute's worth, and the loader's few lines of its
// own; those past it counted and said so once.
std::string logWithinBound(const Shown& shown, bool past)
{
    const size_t lines = occurrences(shown.log, "\n") + occurrences(shown.console, "\n");
    const size_t bound = DocumentBudget::kLogLinesPerMinute + 20;
    const size_t said = occurrences(shown.log, "lines a minute; its further lines are counted, not written");
    if (lines > bound || said != (past ? 1 : 0))
        return std::to_string(lines) + " lines logged (at most " + std::to_string(bound) + "), the bound said " +
               std::to_string(said) + " times";
    return "";
}

// Texts whose sizes are past the largest, infinite or not a number draw at the default size,
// and say so once each however many frames they are drawn.
template <class Kind>
std::function<std::string(const Shown&)> atDefaultSize(const std::string& tag, size_t count, size_t notNumbers,
                                                        const EzText& (*blockOf)(const Kind&))
{
    return [=](const Shown& shown) -> std::string {
        std::string faults = holds(tag, count)(shown);
        std::vector<const ZObject*> objects = {&shown.zoom.Root()};
        for (size_t i = 0; i < objects.size(); ++i) {
            for (const ZObject* child : objects[i]->GetChildren())
                objects.push_back(child);
            if (const auto* text = dynamic_cast<const Kind*>(objects[i]))
                if (blockOf(*text).GetPixelSize() != EzText::kDefaultPointSize)
                    faults += " " + text->GetId() + " is drawn at " + std::to_string(blockOf(*text).GetPixelSize()) +
                              " pixels;";
        }
        const size_t said = occurrences(shown.log, tag + " pointSize - not a number");
        if (said != notNumbers)
            faults += " a size that is not a number said " + std::to_string(said) + " times;";
        return faults + logWithinBound(shown, false);
    };
}

const EzText& textBlock(const ZText& text) { return text.block; }
const EzText& editBlock(const ZTextEdit& edit) { return edit.engine.block; }

// Every font the texts ask for, and every glyph, within the font cache's bounds.
std::function<std::string(const Shown&)> withinFontCache(const std::string& tag, size_t count)
{
    return [=](const Shown& shown) -> std::string {
        const FontCache& fonts = shown.zoom.GetFontCache();
        std::string faults = holds(tag, count)(shown);
        if (fonts.GetFontCount() > FontCache::kMaxFonts)
            faults += " " + std::to_string(fonts.GetFontCount()) + " fonts kept;";
        if (fonts.GetGlyphAllowance().GetUsed() > FontCache::kMaxGlyphPixels)
            faults += " " + std::to_string(fonts.GetGlyphAllowance().GetUsed()) + " pixels of glyphs kept;";
        return faults;
    };
}

// One more spelling of the picture "zz.svg" for each index, of every kind the reader joins:
// runs of "//", of "./" and of ".\\", links to the file and to its folder.
std::string spelling(const std::string& folder, int index)
{
    const std::string at = std::to_string(index);
    const size_t run = size_t(index / 5 + 1);
    std::string dots;
    switch (index % 5) {
    case 0:
        return "." + std::string(2 * run, '/') + "zz.svg";
    case 1:
        for (size_t i = 0; i < run; ++i)
            dots += "./";
        return dots + "zz.svg";
    case 2:
        for (size_t i = 0; i < run; ++i)
            dots += ".\\";
        return dots + "zz.svg";
    case 3:
        std::filesystem::create_symlink("zz.svg", folder + "/link" + at + ".svg");
        return "link" + at + ".svg";
    default:
        std::filesystem::create_directory_symlink(".", folder + "/here" + at);
        return "here" + at + "/zz.svg";
    }
}

std::function<std::string(const Shown&)> sharesOnePicture()
{
    return [](const Shown& shown) -> std::string {
        const auto& banks = shown.zoom.ImageCacheBanks();
        const ImageList* bank = banks.empty() ? nullptr : banks[0].get();
        for (const ZImage* image : imagesOf(shown.zoom.Root()))
            if (!bank || bank->GetCount() != 1 || image->renderer.GetImage() != bank->GetByIndex(0))
                return "the spellings do not share one picture";
        return "";
    };
}

// A document of `count` elements taking every kind in turn.
std::string everyKindInTurn(size_t count)
{
    const std::vector<std::string> kinds = Zoom::ElementKinds();
    std::string body;
    for (size_t i = 0; i < count; ++i)
        body += "<" + kinds[i % kinds.size()] + " id=\"k" + std::to_string(i) + "\" width=\"8\" height=\"8\"/>\n";
    return body;
}

// A document refused whole before it was read: nothing of it is in the tree, and its
// refusal is said once.
std::function<std::string(const Shown&)> refusedWhole(const std::string& line)
{
    return [line](const Shown& shown) -> std::string {
        std::string faults;
        for (const std::string& kind : Zoom::ElementKinds())
            if (const size_t held = objectsTagged(shown.zoom.Root(), kind))
                faults += " " + std::to_string(held) + " " + kind + " elements;";
        if (occurrences(shown.log, line) != 1)
            faults += " \"" + line + "\" is not said exactly once;";
        return faults;
    };
}

// Texts past their length are cut there, each said once.
std::function<std::string(const Shown&)> textsCut(size_t count, size_t bytes)
{
    return [count, bytes](const Shown& shown) -> std::string {
        std::string faults = holds("TEXT", count)(shown);
        std::vector<const ZObject*> objects = {&shown.zoom.Root()};
        for (size_t i = 0; i < objects.size(); ++i) {
            for (const ZObject* child : objects[i]->GetChildren())
                objects.push_back(child);
            if (const auto* text = dynamic_cast<const ZText*>(objects[i]); text && text->block.text.size() != bytes)
                faults += " " + text->GetId() + " keeps " + std::to_string(text->block.text.size()) + " bytes;";
        }
        const size_t said = occurrences(shown.log, "TEXT text - longer than 16384 bytes");
        if (said != count)
            faults += " the cut said " + std::to_string(said) + " times;";
        return faults;
    };
}

// Gradients of their first stops only, each said once.
std::function<std::string(const Shown&)> stopsWithinBound(size_t count)
{
    return [count](const Shown& shown) -> std::string {
        std::string faults = holds("GRADIENT", count)(shown);
        std::vector<const ZObject*> objects = {&shown.zoom.Root()};
        for (size_t i = 0; i < objects.size(); ++i) {
            for (const ZObject* child : objects[i]->GetChildren())
                objects.push_back(child);
            if (const auto* gradient = dynamic_cast<const ZGradient*>(objects[i]);
                gradient && gradient->mesh.stops.size() != GradientGeometry::kMaxStops)
                faults += " " + gradient->GetId() + " keeps " + std::to_string(gradient->mesh.stops.size()) + " stops;";
        }
        const size_t said = occurrences(shown.log, "GRADIENT gradient - more than 256 stops");
        if (said != count)
            faults += " the bound said " + std::to_string(said) + " times;";
        return faults;
    };
}

// `count` files "bad<n><extension>" that hold nothing of their kind, and the elements that
// name them.
std::function<std::string(const std::string& folder)> namingBrokenFiles(int count, const std::string& extension,
                                                                        const std::string& element)
{
    return [=](const std::string& folder) {
        for (int i = 0; i < count; ++i)
            writeTextFile(folder + "/bad" + std::to_string(i) + extension, "not a file of its kind");
        return repeated(count, element);
    };
}

// A catalogue of games whose vignettes and icons are each a file of its own, copies of the
// game's own pictures, as the more-games screen shows it: every picture shows.
std::string catalogue(const std::string& folder, int games)
{
    const char* const shipped[] = {"kelvador", "lantern", "orbit", "tidepool"};
    std::string body;
    for (int i = 0; i < games; ++i) {
        const std::string at = std::to_string(i), from = std::string(DATA_SOURCES) + "/../data/moregames/";
        const std::string name = shipped[i % 4];
        std::filesystem::copy_file(from + name + "_vignette.svg", folder + "/v" + at + ".svg");
        std::filesystem::copy_file(from + name + "_icon.svg", folder + "/i" + at + ".svg");
        const std::string y = std::to_string(i * 132);
        body += "<IMAGE id=\"v" + at + "\" x=\"10\" y=\"" + y +
                "\" width=\"184\" height=\"104\" fillMode=\"preserveAspectFit\" source=\"v" + at +
                ".svg\"/><IMAGE id=\"i" + at + "\" x=\"206\" y=\"" + y + "\" width=\"40\" height=\"40\" source=\"i" + at +
                ".svg\"/>\n";
    }
    return body;
}

std::function<std::string(const Shown&)> everyPictureShows(size_t count)
{
    return [count](const Shown& shown) -> std::string {
        size_t pictures = 0;
        const std::vector<const ZImage*> images = imagesOf(shown.zoom.Root());
        for (const ZImage* image : images)
            pictures += image->renderer.GetImage() ? 1 : 0;
        if (images.size() != count || pictures != count || shown.log.find("pictures past") != std::string::npos)
            return std::to_string(pictures) + " of " + std::to_string(count) + " pictures show";
        return "";
    };
}

std::vector<DocumentRow> documentRows()
{
    const auto plain = [](const std::string& body) { return [body](const std::string&) { return body; }; };
    return {
        {"OBJECT", "700 objects of extreme sizes with curved colliders",
         plain(repeated(700, "<OBJECT id=\"o%\" x=\"-1e308\" y=\"1e308\" width=\"1e308\" height=\"1e308\" "
                              "scaleX=\"1e300\" rotation=\"1e300\" clipFlag=\"TRUE\" colliderType=\"polygon\" "
                              "colliderPolygonCurveTolerance=\"0.000001\" "
                              "colliderPolygon=\"M0,0 C1e9,0 1e9,1e9 0,1e9 C-1e9,1e9 -1e9,0 0,0 Z\"/>")),
         holds("OBJECT", 700)},
        {"SHAPE", "1000 shapes of huge curves at the finest tolerance",
         plain(repeated(1000, "<SHAPE id=\"s%\" width=\"1e6\" height=\"1e6\" borderWidth=\"1e6\" "
                              "polygonCurveTolerance=\"0.000001\" polygonFillMode=\"stretch\" "
                              "polygon=\"M0,0 C1e9,0 1e9,1e9 0,1e9 C-1e9,1e9 -1e9,0 0,0 Z\"/>")),
         pastGeometry("SHAPE", 1000)},
        {"RECTANGLE", "1500 rectangles of extreme sizes, radii and corner steps",
         plain(repeated(1500, "<RECTANGLE id=\"r%\" width=\"1e9\" height=\"1e9\" radius=\"1e9\" cornerSteps=\"2000000000\" "
                              "borderWidth=\"1e9\" color=\"#FF0000FF\" borderColor=\"white\"/>")),
         pastGeometry("RECTANGLE", 1500)},
        {"TEXT", "60 texts of 4,000 letters each, in outline",
         plain(repeated(60, "<TEXT id=\"t%\" width=\"800\" height=\"480\" wordWrapFlag=\"TRUE\" style=\"outline\" text=\"" +
                                std::string(4000, 'W') + "\"/>")),
         pastGeometry("TEXT", 60)},
        {"TEXTEDIT", "60 text fields of 4,000 letters each",
         plain(repeated(60, "<TEXTEDIT id=\"e%\" width=\"800\" height=\"480\" wordWrapFlag=\"TRUE\" text=\"" +
                                std::string(4000, 'W') + "\"/>")),
         pastGeometry("TEXTEDIT", 60)},
        {"TEXT", "ten texts at point sizes 1291 to 1300",
         plain(repeated(10, "<TEXT id=\"t%\" width=\"800\" height=\"480\" pointSize=\"%\" text=\"Kelvador WWW\"/>", 1291)),
         holds("TEXT", 10)},
        {"TEXTEDIT", "ten text fields at point sizes 1291 to 1300",
         plain(repeated(10, "<TEXTEDIT id=\"e%\" width=\"800\" height=\"480\" pointSize=\"%\" "
                            "maximumLength=\"2000000000\" text=\"Kelvador WWW\"/>",
                        1291)),
         holds("TEXTEDIT", 10)},
        {"MOUSEAREA", "1200 mouse areas of extreme sizes and drag bounds",
         plain(repeated(1200, "<MOUSEAREA id=\"m%\" width=\"1e308\" height=\"1e308\" dragFlag=\"TRUE\" "
                              "dragMinimumX=\"-1e308\" dragMaximumX=\"1e308\" dragThreshold=\"1e308\" hoverEnabledFlag=\"TRUE\"/>")),
         holds("MOUSEAREA", 1200)},
        {"VIEWER", "1200 viewers of extreme content sizes, each holding a child",
         plain(repeated(1200, "<VIEWER id=\"v%\" width=\"1e9\" height=\"1e9\" contentWidth=\"1e308\" "
                              "contentHeight=\"1e308\" clipFlag=\"TRUE\"><OBJECT width=\"1e308\" height=\"1e308\"/></VIEWER>")),
         holds("VIEWER", 1200)},
        {"SCROLLBAR", "2000 scroll bars of extreme sizes and positions",
         plain(repeated(2000, "<SCROLLBAR id=\"b%\" width=\"1e9\" height=\"1e9\" size=\"1e-300\" position=\"1e308\"/>")),
         pastCover("SCROLLBAR", 2000)},
        {"LAYOUT", "200 grid layouts of 20 cells each, extreme lines and spacing",
         plain(repeated(200, "<LAYOUT id=\"l%\" width=\"1e9\" height=\"1e9\" gridLineSize=\"2000000000\" "
                             "horizontalSpacing=\"1e308\" verticalSpacing=\"-1e308\" leftPadding=\"1e308\">" +
                                 repeated(20, "<RECTANGLE width=\"1e6\" height=\"1e6\"/>") + "</LAYOUT>")),
         holds("LAYOUT", 200)},
        {"IMAGE", "200 spellings of one SVG picture just inside the drawing allowance of one picture",
         [](const std::string& folder) {
             writeTextFile(folder + "/zz.svg", costlySvg(kMaxSvgDrawSteps * 7 / 8));
             std::string body, dots;
             for (int i = 0; i < 200; ++i, dots += "./")
                 body += "<IMAGE id=\"i" + std::to_string(i) + "\" width=\"64\" height=\"64\" source=\"" + dots +
                         "zz.svg\"/>";
             return body;
         },
         sharesOnePicture()},
        {"IMAGE", "200 different SVG pictures each just inside the drawing allowance of one picture",
         [](const std::string& folder) {
             const std::string svg = costlySvg(kMaxSvgDrawSteps * 7 / 8);
             std::string body;
             for (int i = 0; i < 200; ++i) {
                 writeTextFile(folder + "/c" + std::to_string(i) + ".svg", svg + std::string(size_t(i), ' '));
                 body += "<IMAGE id=\"i" + std::to_string(i) + "\" source=\"c" + std::to_string(i) + ".svg\"/>";
             }
             return body;
         },
         someRefused(200)},
        {"IMAGE", "1000 different small PNG pictures",
         [](const std::string& folder) {
             std::string body;
             for (int i = 0; i < 1000; ++i) {
                 writeGreyPng(folder + "/p" + std::to_string(i) + ".png", 256, 256);
                 body += "<IMAGE id=\"i" + std::to_string(i) + "\" source=\"p" + std::to_string(i) + ".png\"/>";
             }
             return body;
         },
         someRefused(1000)},
        {"IMAGE", "2000 images tiling a one-pixel picture over a huge rectangle",
         [](const std::string& folder) {
             writeGreyPng(folder + "/dot.png", 1, 1);
             return repeated(2000, "<IMAGE id=\"i%\" source=\"dot.png\" fillMode=\"tile\" width=\"1e6\" height=\"1e6\"/>");
         },
         pastGeometry("IMAGE", 2000)},
        {"GRADIENT", "40 gradients of 100 stops over extreme sizes",
         [](const std::string&) {
             std::string stops;
             for (int i = 0; i < 100; ++i)
                 stops += "[position:" + std::to_string(i / 100.0) + "; color:'rgba(255, 0, 0, 128)']";
             return repeated(40, "<GRADIENT id=\"g%\" width=\"1e9\" height=\"1e9\" orientation=\"1e308\" gradient=\"" +
                                      stops + "\"/>");
         },
         pastCover("GRADIENT", 40)},
        // Gradients alone cannot reach the allowance within a document's size: rectangles at
        // their finest corners take most of it first.
        {"GRADIENT", "20 rounded rectangles, then 16 gradients of 256 stops",
         [](const std::string&) {
             std::string stops;
             for (int i = 0; i < 256; ++i)
                 stops += "position:" + std::to_string(i % 10) + ";color:'blue'";
             return repeated(20, "<RECTANGLE id=\"r%\" width=\"300\" height=\"200\" radius=\"40\" cornerSteps=\"90\" "
                                 "borderColor=\"white\"/>") +
                    repeated(16, "<GRADIENT id=\"g%\" width=\"8\" height=\"8\" gradient=\"" + stops + "\"/>");
         },
         pastAllowance("GRADIENT", 16, "the GRADIENT \"g")},
        {"SCENE", "2000 scenes of extreme sizes, each holding a child",
         plain(repeated(2000, "<SCENE id=\"n%\" width=\"1e308\" height=\"1e308\"><OBJECT width=\"1e308\"/></SCENE>")),
         holds("SCENE", 2000)},
        {kEveryKind, "every kind in turn, an element past the element bound", plain(everyKindInTurn(DocumentBudget::kElements)),
         refusedWhole("more than 4608 elements)"), "", kFrames, 800, 480, true},
        {"TEXT", "sixteen texts at sizes past the largest, infinite either way and not a number, 600 frames",
         plain(repeated(4, "<TEXT id=\"a%\" pointSize=\"1300\" text=\"Kelvador\"/><TEXT id=\"b%\" pointSize=\"inf\" "
                           "text=\"Kelvador\"/><TEXT id=\"c%\" pointSize=\"NaN\" letterSpacing=\"nan\" "
                           "lineHeight=\"NaN\" text=\"Kelvador\"/><TEXT id=\"d%\" pointSize=\"-inf\" "
                           "text=\"Kelvador\"/>")),
         atDefaultSize<ZText>("TEXT", 16, 4, textBlock), "", 600},
        {"TEXTEDIT", "sixteen text fields at sizes past the largest, infinite either way and not a number, 600 frames",
         plain(repeated(4, "<TEXTEDIT id=\"a%\" pointSize=\"1e308\" text=\"Kelvador\"/><TEXTEDIT id=\"b%\" "
                           "pointSize=\"INF\" text=\"Kelvador\"/><TEXTEDIT id=\"c%\" pointSize=\"NaN\" "
                           "letterSpacing=\"NaN\" text=\"Kelvador\"/><TEXTEDIT id=\"d%\" pointSize=\"-Infinity\" "
                           "text=\"Kelvador\"/>")),
         atDefaultSize<ZTextEdit>("TEXTEDIT", 16, 4, editBlock), "", 600},
        {"TEXT", "two texts of 100,000 bytes, past the length of one",
         plain(repeated(2, "<TEXT id=\"t%\" width=\"800\" height=\"480\" wordWrapFlag=\"TRUE\" text=\"" +
                               std::string(100000, 'x') + "\"/>")),
         textsCut(2, 16384)},
        {"GRADIENT", "two gradients of 600 stops, past the stops of one",
         [](const std::string&) {
             std::string stops;
             for (int i = 0; i < 600; ++i)
                 stops += "[position:" + std::to_string(i % 10) + "; color:'red']";
             return repeated(2, "<GRADIENT id=\"g%\" width=\"800\" height=\"480\" gradient=\"" + stops + "\"/>");
         },
         stopsWithinBound(2)},
        {"TEXT", "100 texts at sizes 101 to 200 of 60 letters each, past the fonts and glyphs kept",
         plain(repeated(100, "<TEXT id=\"t%\" width=\"800\" height=\"480\" pointSize=\"%\" wordWrapFlag=\"TRUE\" "
                             "text=\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567\"/>",
                        101)),
         withinFontCache("TEXT", 100)},
        {"TEXTEDIT", "100 text fields at sizes 101 to 200 of 60 letters each, past the fonts and glyphs kept",
         plain(repeated(100, "<TEXTEDIT id=\"e%\" width=\"800\" height=\"480\" pointSize=\"%\" "
                             "text=\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567\"/>",
                        101)),
         withinFontCache("TEXTEDIT", 100)},
        {"TEXT", "2000 texts naming fonts that are not there, each logging it",
         plain(repeated(2000, "<TEXT id=\"t%\" font=\"missing%.ttf\" text=\"K\"/>")),
         [](const Shown& shown) { return holds("TEXT", 2000)(shown) + logWithinBound(shown, true); }},
        {kEveryLayer, "200 each of texts naming fonts that are not fonts, pictures that are not pictures, elements "
                      "of a kind there is not and posted events that cannot be read",
         [](const std::string& folder) {
             return namingBrokenFiles(200, ".ttf", "<TEXT id=\"t%\" font=\"bad%.ttf\" text=\"K\"/>")(folder) +
                    namingBrokenFiles(200, ".png", "<IMAGE id=\"i%\" width=\"64\" height=\"64\" source=\"bad%.png\"/>")(
                        folder) +
                    repeated(200, "<NOSUCHKIND id=\"n%\"/>") + "<PostedEventQueue>" +
                    repeated(200, "<Event dispatch=\"AROUND%\" handlerName=\"OnX\"/>") + "</PostedEventQueue>";
         },
         [](const Shown& shown) {
             return holds("TEXT", 200)(shown) + holds("IMAGE", 200)(shown) + logWithinBound(shown, true);
         }},
        {"IMAGE", "200 spellings of one SVG picture by runs of \"//\", \"./\" and \".\\\", links to it and its folder",
         [](const std::string& folder) {
             writeTextFile(folder + "/zz.svg", costlySvg(kMaxSvgDrawSteps * 7 / 8));
             std::string body;
             for (int i = 0; i < 200; ++i)
                 body += "<IMAGE id=\"i" + std::to_string(i) + "\" width=\"64\" height=\"64\" source=\"" +
                         spelling(folder, i) + "\"/>";
             return body;
         },
         sharesOnePicture()},
        {"IMAGE", "a catalogue of 30 games, each picture a file of its own, at 3840 x 2160",
         [](const std::string& folder) { return catalogue(folder, 30); }, everyPictureShows(60), "", 1, 3840,
         2160},
    };
}

// Sends what the process writes to its console to the file; returns the console to give back.
int captureConsole(const std::string& path)
{
    std::fflush(stderr);
    const int console = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    return console;
}

void releaseConsole(int console)
{
    std::fflush(stderr);
    dup2(console, STDERR_FILENO);
    close(console);
}

class DocumentBoundsTest : public GlScreenTest {
protected:
    void SetUp() override
    {
        GlScreenTest::SetUp();
        std::filesystem::current_path(folders.Data());
        std::filesystem::create_directories(folders.Data("news"));
        std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("fallback_unicode.ttf"));
    }
    void TearDown() override
    {
        zoom.reset();
        GlScreenTest::TearDown();
    }

    // The news screen's design size scaled to the screen; the test screen shows its corner.
    void Open(int screenWidth, int screenHeight)
    {
        if (screenWidth != 800 || screenHeight != 480) {
            ASSERT_TRUE(cp_setVideoMode(screenWidth, screenHeight, 32, 0));
        }
        view.Create(800, 480, 1024);
        view.ComputeTransform(screenWidth, screenHeight);
        brushSheet.Create(kWidth, kHeight, 64);
        brush.Create(8, 8, &kPictureRgba);
        std::memset(brush.pixels, 0xFF, size_t(brush.pitch) * 8);
        brush.AddToSpriteSheet(&brushSheet, false);
        brushSheet.RecreateTextures(true);
        zoom = std::make_unique<Zoom>();
        zoom->SetLogFile("zoomlog.txt");
        zoom->Init(&view, &brush, "fallback_unicode.ttf", "", 6, "zoom", nullptr, 1, true);
    }

    // In the process of its own: writes the row's document, shows it and measures what that
    // took; exits 0 when it stayed within the allowance and showed its fallbacks.
    [[noreturn]] void Show(const DocumentRow& row)
    {
        // A document past every bound stops here rather than taking the machine with it; a
        // sanitized build reserves its own address space.
        rlimit cpu{};
        getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = rlim_t(cp_processUsage().cpuNanoseconds / 1000000000 + 3 * kCpuSeconds);
        setrlimit(RLIMIT_CPU, &cpu);
        if (!kSanitized) {
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(4 * kMemoryBytes);
            const rlimit space{room, room};
            setrlimit(RLIMIT_AS, &space);
        }
        Open(row.screenWidth, row.screenHeight);
        const std::string body = row.write(folders.Data("news"));
        writeTextFile(folders.Data("news/content.xml"), "<ZOOM version=\"1\">\n" + body + "</ZOOM>\n");

        // However long the machine takes, the document is shown within one minute of its log.
        const StillClock still;
        const CP_PROCESS_USAGE before = cp_processUsage();
        const std::string consolePath = folders.Save("console.txt");
        const int console = captureConsole(consolePath);
        const bool loaded = zoom->Load("news\\content.xml", false, false);
        for (int frame = 0; frame < row.frames; ++frame) {
            zoom->Update(0.016, 0.016);
            cp_3d_clear(0, 0, 0, 1);
            zoom->Draw();
        }
        CP_SNAPSHOT shot = {};
        cp_3d_getSnapshot(&shot); // waits for the drawing to be done
        releaseConsole(console);
        const CP_PROCESS_USAGE after = cp_processUsage();

        const double seconds = double(after.cpuNanoseconds - before.cpuNanoseconds) / 1e9;
        const uint64_t memory =
            after.peakResidentBytes > before.residentBytes ? after.peakResidentBytes - before.residentBytes : 0;
        const std::string missing =
            loaded != row.refused
                ? row.fallbacks(Shown{*zoom, readTextFile(folders.Save("zoomlog.txt")), readTextFile(consolePath)})
                : loaded ? "the document loaded" : "the document did not load";
        std::fprintf(stderr, "%s, %s: %.2f s of processor time, %llu MiB%s%s\n", row.kind.c_str(), row.repeats.c_str(),
                     seconds, static_cast<unsigned long long>(memory >> 20), missing.empty() ? "" : "; ",
                     missing.c_str());
        std::fflush(stderr);
        _exit(seconds <= kCpuSeconds && memory <= kMemoryBytes && missing.empty() ? 0 : 1);
    }

    // In the process of its own: reads the row's document while the process may take only
    // `margin` bytes of data more than it holds, as on a machine whose memory has run out, and
    // then, with the memory back, a small document in the same interface, as the next screen
    // is. Whatever the first document asked for and did not get (while it was read, its
    // elements made or built), it is refused with a line or shows its fallbacks, and the game
    // goes on: a refused one leaves nothing behind, the next screen holding and drawing what
    // the small document alone does. Exits 0 when so.
    [[noreturn]] void ShowWithoutMemory(const DocumentRow& row, uint64_t margin)
    {
        Open(row.screenWidth, row.screenHeight);
        writeTextFile(folders.Data("news/content.xml"),
                      "<ZOOM version=\"1\">\n" + row.write(folders.Data("news")) + "</ZOOM>\n");
        writeTextFile(folders.Data("news/small.xml"),
                      "<ZOOM version=\"1\"><TEXT id=\"small\" text=\"Kelvador\"/></ZOOM>\n");
        rlimit data{};
        getrlimit(RLIMIT_DATA, &data);
        const rlimit held = data;
        data.rlim_cur = rlim_t(dataHeldBytes() + margin);
        setrlimit(RLIMIT_DATA, &data);
        const bool loaded = zoom->Load("news\\content.xml", false, false);
        setrlimit(RLIMIT_DATA, &held);
        const std::string log = readTextFile(folders.Save("zoomlog.txt"));
        const bool said = log.find("needs more memory than there is") != std::string::npos ||
                          log.find("cannot be read (Cannot allocate memory)") != std::string::npos;
        const bool small = zoom->Load("news\\small.xml", false, false) && zoom->Root().FindById("small", 0, 0);
        const size_t objects = objectsBelow(zoom->Root());
        const std::vector<uint8_t> next = DrawFrames();
        zoom->Reset();
        zoom->Load("news\\small.xml", false, false);
        const bool alone = objects == objectsBelow(zoom->Root()) && next == DrawFrames();
        std::fprintf(stderr, "%s, %s, %llu bytes more: %s%s%s\n", row.kind.c_str(), row.repeats.c_str(),
                     static_cast<unsigned long long>(margin), loaded ? "read" : "refused",
                     said ? ", for want of memory" : "",
                     loaded || alone ? "" : "; the next screen holds or draws more than its own document");
        _exit((loaded || (said && alone)) && small ? 0 : 1);
    }

    // The pixels of the second of two frames.
    std::vector<uint8_t> DrawFrames()
    {
        for (int frame = 0; frame < 2; ++frame) {
            zoom->Update(0.016, 0.016);
            cp_3d_clear(0, 0, 0, 1);
            zoom->Draw();
        }
        CP_SNAPSHOT shot = {};
        if (!cp_3d_getSnapshot(&shot))
            return {};
        return std::vector<uint8_t>(shot.pixels, shot.pixels + size_t(shot.pitch) * size_t(shot.height));
    }

    // The bytes of data (heap and private memory) the process holds.
    static uint64_t dataHeldBytes()
    {
        const std::string status = readTextFile("/proc/self/status");
        const size_t at = status.find("VmData:");
        return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 7, nullptr, 10) << 10;
    }

    TempFolders folders;
    SpriteSheet view, brushSheet;
    Image brush;
    std::unique_ptr<Zoom> zoom;
};

TEST_F(DocumentBoundsTest, EveryKindOfElementRepeatedPastItsBoundsStaysWithinOneAllowanceForTheDocument)
{
    const std::vector<DocumentRow> rows = documentRows();
    const std::vector<std::string> kinds = Zoom::ElementKinds();
    for (const std::string& kind : kinds)
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const DocumentRow& row) { return row.kind == kind; }))
            << kind << " has no document in the table";
    for (const DocumentRow& row : rows) {
        SCOPED_TRACE(row.kind + ", " + row.repeats);
        EXPECT_TRUE(row.kind == kEveryKind || row.kind == kEveryLayer ||
                    std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end())
            << "no such kind";
        if (!row.open.empty()) {
            std::printf("open: %s, %s: %s\n", row.kind.c_str(), row.repeats.c_str(), row.open.c_str());
            continue;
        }
        EXPECT_EXIT(Show(row), ::testing::ExitedWithCode(0), "");
    }
}

// Every kind of element, read when the memory has run out at one point or another of its
// document's reading, making and building: an allocation its content sizes that the system does
// not give refuses the document, never ends the game.
TEST_F(DocumentBoundsTest, EveryKindOfElementReadWithoutTheMemoryItNeedsIsRefusedNotACrash)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitized build reserves its own memory, past any limit on the process's data";
    const std::vector<DocumentRow> rows = documentRows();
    for (const std::string& kind : Zoom::ElementKinds()) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const DocumentRow& r) { return r.kind == kind; });
        ASSERT_NE(row, rows.end()) << kind << " has no document in the table";
        for (uint64_t margin : {uint64_t(8) << 20}) {
            SCOPED_TRACE(kind + ", " + std::to_string(margin) + " bytes more");
            EXPECT_EXIT(ShowWithoutMemory(*row, margin), ::testing::ExitedWithCode(0), "");
        }
    }
}

} // namespace
