// The text widget: its attribute forms, the size it takes from its text, the display text and
// the match flags.
#include "TextFixture.h"
#include "widgetTable.h"

#include "text/fonts/FontCache.h"
#include "zoom/widgets/ZText.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

class TextTest : public TextWidgetTest {
protected:
    ZText& Load(const std::string& attributes)
    {
        zoom->Reset();
        DefineRecord();
        EXPECT_TRUE(LoadText(document("<TEXT id=\"t\" " + attributes + "/>"))) << Log();
        zoom->Update(0.01, 0.01);
        return dynamic_cast<ZText&>(Object("t"));
    }
};

TEST_F(TextTest, AttributesReadBackInTheirForms)
{
    ZText& text = Load("");
    checkAttributeTable(*this, text,
                        {
                            {"horizontalAlignment", "CENTER", "hCenter", false},
                            {"horizontalAlignment", "Right", "right", false},
                            {"verticalAlignment", "Center", "vCenter", false},
                            {"verticalAlignment", "middle", "top", false},
                            {"blitStyle", "glow", "normal", false},
                            {"blitStyle", "ADDITIVE", "additive", false},
                            {"fitMode", "shrink", "none", false},
                            {"style", "shadow", "normal", false},
                            {"styleMode", "WORLD", "world", false},
                            {"texFilterStyle", "bilinear", "auto", false},
                            {"lineHeightMode", "Fixed", "fixed", false},
                            {"color", "not a colour", "#FFFFFFFF", false},
                            {"styleColor", "not a colour", "#000000FF", false},
                            {"overrideColor", "red", "#FF0000FF", false},
                            {"textVisualWidth", "5", "0", false},
                            {"maximumLineCount", "2147483648", "2147483647", true},
                            {"pointSize", "", "25", true},
                            {"wordWrapFlag", "TRUE", "TRUE", false},
                        },
                        [this] { return NewLog(); });
}

TEST_F(TextTest, ATextWithoutASizeTakesTheSizeOfItsText)
{
    ZText& text = Load("text=\"Hello\"");
    const double lineHeight = text.renderHeight;
    EXPECT_GT(text.renderWidth, 40);
    EXPECT_GT(lineHeight, 20);
    EXPECT_EQ(text.renderWidth, text.block.naturalWidth);

    ZText& matched = Load("text=\"Hello\" matchWidthToTextVisualWidthFlag=\"TRUE\"");
    zoom->Update(0.01, 0.01);
    EXPECT_EQ(matched.renderWidth, matched.block.textVisualWidth);

    ZText& empty = Load("text=\"\"");
    EXPECT_EQ(empty.renderHeight, lineHeight) << "an empty text is one line";
    ZText& none = Load("text=\"Hello\" maximumLineCount=\"0\"");
    EXPECT_EQ(none.renderWidth, 0);
    EXPECT_EQ(none.renderHeight, 0);
}

TEST_F(TextTest, TheDisplayTextFollowsTheOverrideAndEndsTheTextMark)
{
    ZText& text = Load("text=\"plain\"");
    EXPECT_EQ(text.GetAttribute("displayText"), std::string("plain") + char(3));
    text.SetAttribute("overrideText", "over");
    EXPECT_EQ(Eval("zoom:LookUpById('t').displayText"), "plain") << "the property is the source text";
    text.UpdateSelf(false);
    EXPECT_EQ(text.GetAttribute("displayText"), std::string("over") + char(3));
    ASSERT_EQ(Run("local t = zoom:LookUpById('t') t.overrideText = '' t:ForceUpdateDisplayText()"), ZOOM_RUN_OK);
    EXPECT_EQ(text.GetAttribute("displayText"), std::string("plain") + char(3));
}

TEST_F(TextTest, AMissingFontFallsBackWithAMessage)
{
    Load("font=\"nowhere.ttf\" text=\"x\"");
    EXPECT_NE(Log().find("TEXT font - file not found: nowhere.ttf"), std::string::npos) << Log();
}

TEST_F(TextTest, ADownloadedDocumentNamesOnlyFontsInItsOwnFolder)
{
    std::filesystem::create_directories(folders.Data("zoom"));
    std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("zoom/own.ttf"));
    std::filesystem::copy_file(FONT_DEJAVU_SANS, folders.Data("outside.ttf"));
    const auto loadDownloaded = [&](const std::string& font, const std::string& defaultFont) -> ZText& {
        zoom->Reset();
        EXPECT_TRUE(LoadText(document("<TEXT id=\"t\" font=\"" + font + "\" text=\"x\"/>",
                                      "defaultTTFont=\"" + defaultFont + "\""),
                             false))
            << Log();
        zoom->Update(0.01, 0.01);
        return dynamic_cast<ZText&>(Object("t"));
    };
    const struct {
        std::string font, defaultFont, refused;
    } cases[] = {
        {"/etc/passwd", "", "TEXT font - leaves the document's folder: /etc/passwd"},
        {"/dev/zero", "own.ttf", "TEXT font - leaves the document's folder: /dev/zero"},
        {"../outside.ttf", "", "TEXT font - leaves the document's folder: ../outside.ttf"},
        {"sub\\..\\..\\outside.ttf", "", "leaves the document's folder: sub\\..\\..\\outside.ttf"},
        {folders.Data("outside.ttf"), "", "TEXT font - leaves the document's folder: " + folders.Data("outside.ttf")},
        {"", "/etc/passwd", "TEXT default font - leaves the document's folder: /etc/passwd"},
        {"", "../outside.ttf", "TEXT default font - leaves the document's folder: ../outside.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + " / " + c.defaultFont);
        NewLog();
        ZText& text = loadDownloaded(c.font, c.defaultFont);
        EXPECT_NE(NewLog().find(c.refused), std::string::npos) << Log();
        const std::string expected = c.defaultFont == "own.ttf" ? "own.ttf" : "fallback_unicode.ttf";
        const std::string path = text.block.GetFontPath();
        EXPECT_EQ(path.substr(path.size() - std::min(path.size(), expected.size())), expected);
        EXPECT_NE(text.block.GetFont(), nullptr);
    }
    const std::string own = loadDownloaded("own.ttf", "").block.GetFontPath();
    EXPECT_NE(own.find("own.ttf"), std::string::npos) << own;

    // The game's own documents may name a font anywhere, but only a regular file: a device or a
    // pipe (whose opening would wait for a writer) is no font.
    ASSERT_EQ(::mkfifo(folders.Data("pipe.ttf").c_str(), 0600), 0);
    for (const std::string& font : {std::string("/dev/zero"), folders.Data("pipe.ttf")}) {
        NewLog();
        ZText& text = Load("font=\"" + font + "\" text=\"x\"");
        EXPECT_NE(NewLog().find("TEXT font - file not found: " + font), std::string::npos) << Log();
        EXPECT_NE(text.block.GetFont(), nullptr);
    }
    EXPECT_NE(Load("font=\"" + folders.Data("outside.ttf") + "\" text=\"x\"").block.GetFontPath().find("outside.ttf"),
              std::string::npos);
}

// A downloaded document of texts at sizes no screen needs, as the news screen loads it: of
// either kind of text, ten and sixty at sizes past the largest and two hundred at sizes below
// it. The fonts kept, their glyphs and the glyph pages stay within the cache's bounds, and
// what is refused is logged.
TEST_F(TextTest, ADownloadedDocumentOfTextsAtManySizesStaysWithinTheFontCache)
{
    struct Case {
        int count;
        int firstSize;
        const char* logged;
        // Whether the line begins with the kind of the text: a size past the range is said as
        // the attribute is read.
        bool ofTheKind;
    };
    const Case shapes[] = {
        {10, 1291, " pointSize - larger than 200: 1300", true},
        {60, 1241, " pointSize - larger than 200: 1241", true},
        // The cache says once that it is full; each text it refused says so in the document's
        // log, naming the font it tried.
        {200, 1, "Error loading font file: fallback_unicode.ttf\n(switching to fallback font)", false},
    };
    for (const char* kind : {"TEXT", "TEXTEDIT"}) {
        for (const Case& c : shapes) {
            SCOPED_TRACE(testing::Message() << kind << " x " << c.count << " from " << c.firstSize);
            zoom->Reset();
            NewLog();
            std::string body;
            for (int i = 0; i < c.count; ++i)
                body += std::string("<") + kind + " id=\"t" + std::to_string(i) + "\" pointSize=\"" +
                        std::to_string(c.firstSize + i) + "\" text=\"KELVADOR NEWS 0123456789\"/>";
            ASSERT_TRUE(LoadText(document(body), false)) << Log();
            zoom->Update(0.01, 0.01);
            const FontCache& fonts = zoom->GetFontCache();
            EXPECT_LE(fonts.GetFontCount(), FontCache::kMaxFonts);
            EXPECT_LE(fonts.GetGlyphAllowance().GetUsed(), FontCache::kMaxGlyphPixels);
            EXPECT_LE(zoom->GetGlyphSheet().GetPageBytes(), FontCache::kMaxGlyphPageBytes);
            const std::string logs = NewLog();
            const std::string said = (c.ofTheKind ? kind : "") + std::string(c.logged);
            EXPECT_NE(logs.find(said), std::string::npos) << logs;
        }
    }
}

// A text as long as a text may be, in every style, in a text and a text field: it shows its first
// letters, cut to what its document's geometry has room for, and the texts after it show whole.
TEST_F(TextTest, ATextAsLongAsAllowedShowsWhatFitsAndLeavesTheTextsAfterItTheirs)
{
    const std::string letters(size_t(16) << 10, 'n');
    for (const char* tag : {"TEXT", "TEXTEDIT"})
        for (const char* style : {"normal", "outline"}) {
            SCOPED_TRACE(std::string(tag) + " " + style);
            zoom->Reset();
            std::string body = std::string("<") + tag + " id=\"long\" width=\"700\" height=\"300\" wordWrapFlag=\"TRUE\" "
                               "style=\"" + style + "\" text=\"" + letters + "\"/>";
            for (int i = 0; i < 3; ++i)
                body += std::string("<") + tag + " id=\"after" + std::to_string(i) + "\" y=\"" + std::to_string(300 + 20 * i) +
                        "\" width=\"300\" height=\"20\" style=\"" + style + "\" text=\"After " + std::to_string(i) + "\"/>";
            ASSERT_TRUE(LoadText(document(body), false)) << Log();
            zoom->Update(0.01, 0.01);
            const std::string shown = Object("long").GetAttribute("displayText");
            EXPECT_GT(shown.size(), size_t(1000)) << "the long text shows its first letters";
            EXPECT_LT(shown.size(), letters.size());
            EXPECT_NE(Log().find("it shows the letters that fit"), std::string::npos) << Log();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Object("after" + std::to_string(i)).GetAttribute("displayText"),
                          "After " + std::to_string(i) + char(3));
        }
}

} // namespace
