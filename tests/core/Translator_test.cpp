/*
 * Runs the translator on files in temporary folders: a language list and a German table are
 * written, loaded and then queried for texts, markers and localized file names. Load has to come
 * before LoadTable, since the index given to LoadTable refers to the list that Load built. Refused
 * input is judged by the return value, by the state left behind and in places by the log. The last
 * test does without the fixture and loads the language list from the source tree.
 */
#include "core/Translator.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The indices in the tests follow from this list: the bare L element is skipped, so en is 0, de is
// 1 and fr is 2. Leaving out englishName, as de does, yields "(none)".
const char* const LANGUAGES =
    "<?xml version=\"1.0\"?>\n"
    "<!-- three languages -->\n"
    "<TRANSLATOR version=\"1\" dataDirectory=\"tables\">\n"
    "  <L id=\"en\" fileDirectory=\"\" lookUpTableFilename=\"en.csv\" englishName=\"English\" nativeName=\"English\"/>\n"
    "  <L id=\"de\" fileDirectory=\"de\" lookUpTableFilename=\"de.csv\" nativeName=\"Deutsch\"/>\n"
    "  <L/>\n"
    "  <L id=\"fr\" fileDirectory=\"fr\" lookUpTableFilename=\"fr.csv\" englishName=\"French\" nativeName=\"Francais\"/>\n"
    "</TRANSLATOR>\n";

// Both line endings occur. Of two rows with the same text and context the first wins, and a quoted
// field may hold a comma. A backslash followed by n stays as these two characters in look-ups,
// while an escaped quote becomes a plain quote.
const char* const GERMAN =
    "Play,,Spielen\r\n"
    "Play,menu,Im Menue spielen\n"
    "Play,,Second entry loses\n"
    "\"Yes, really\",,\"Ja, wirklich\"\n"
    "Line\\nbreak,,Zeile\\nUmbruch\n"
    "Say \\\"hi\\\",,Sag \\\"hallo\\\"\n"
    "Options,,Optionen\n"
    "Back,,Zurueck";

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeTextFile(folders.Data("lang/languages.tr"), LANGUAGES);
        writeTextFile(folders.Data("lang/tables/de.csv"), GERMAN);
    }

    // Loaded with every language, German current.
    void LoadGerman()
    {
        // A failing ASSERT_TRUE leaves only this helper, not the test that called it, so the test
        // runs on and may report further errors.
        ASSERT_TRUE(translator.Load(folders.Data("lang/languages.tr").c_str()));
        ASSERT_TRUE(translator.LoadTable(1, true));
    }

    std::string Log() const { return readTextFile(folders.Save("log.txt")); }

    TempFolders folders;
    Translator translator;
};

} // namespace

TEST_F(TranslatorTest, LanguagesAndFilter)
{
    ASSERT_TRUE(translator.Load(folders.Data("lang/languages.tr").c_str()));
    ASSERT_EQ(translator.GetLanguageCount(), 3); // the element without attributes is no language
    EXPECT_STREQ(translator.GetLanguageId(1), "de");
    EXPECT_STREQ(translator.GetLanguageEnglishName(1), "(none)");
    EXPECT_STREQ(translator.GetLanguageNativeName(2), "Francais");
    EXPECT_STREQ(translator.GetLanguageId(3), "");
    EXPECT_STREQ(translator.GetLanguageId(-1), "");
    // Load alone makes index 0 current and does not raise the changed flag.
    EXPECT_EQ(translator.GetCurrentLanguage(), 0);
    EXPECT_FALSE(translator.TakeLanguageChanged());

    // The filter holds ids separated by blanks, and extra blanks do no harm. It selects but does
    // not sort: fr is named first, yet en gets index 0 because the file's order counts.
    ASSERT_TRUE(translator.Load(folders.Data("lang/languages.tr").c_str(), " fr  en "));
    ASSERT_EQ(translator.GetLanguageCount(), 2);
    EXPECT_STREQ(translator.GetLanguageId(0), "en");
    EXPECT_STREQ(translator.GetLanguageId(1), "fr");
}

TEST_F(TranslatorTest, SelectingLanguages)
{
    LoadGerman();
    EXPECT_TRUE(translator.TakeLanguageChanged());
    EXPECT_FALSE(translator.TakeLanguageChanged());
    EXPECT_TRUE(translator.LoadTable(1, true)); // already current: the flag stays down
    EXPECT_FALSE(translator.TakeLanguageChanged());
    EXPECT_FALSE(translator.LoadTable(-1, true));
    EXPECT_FALSE(translator.LoadTable(3, true));
    EXPECT_EQ(translator.GetCurrentLanguage(), 1);

    // French has no table: current, and every text stays itself.
    EXPECT_TRUE(translator.LoadTable(2, true));
    EXPECT_TRUE(translator.TakeLanguageChanged());
    EXPECT_STREQ(translator.Translate("Play"), "Play");
}

TEST_F(TranslatorTest, TableLookUps)
{
    LoadGerman();
    // A null and an empty context mean the same. A context without a row of its own does not fall
    // back on the row without context: "Play" with "other" stays "Play".
    const struct {
        const char* text;
        const char* context;
        const char* translation;
    } cases[] = {
        {"Play", nullptr, "Spielen"},
        {"Play", "", "Spielen"},
        {"Play", "menu", "Im Menue spielen"},
        {"Play", "other", "Play"},
        {"Yes, really", nullptr, "Ja, wirklich"},
        {"Line\\nbreak", nullptr, "Zeile\\nUmbruch"},
        {"Say \"hi\"", nullptr, "Sag \"hallo\""},
        {"Back", nullptr, "Zurueck"}, // the last line needs no line feed
        {"Unknown", nullptr, "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(translator.Translate(c.text, c.context), c.translation) << c.text;
}

TEST_F(TranslatorTest, MalformedTablesTranslateNothing)
{
    // One bad row discards the whole table: the first entry begins with a valid row for Play, yet
    // Play stays untranslated.
    const char* broken[] = {
        "Play,,Spielen\n\nOptions,,Optionen\n", // a blank line
        "Play,Spielen\n",                       // two fields
        "Play,,Spielen,extra\n",                // four
        "Play,,Spiel\\qen\n",                   // an unknown escape
        "Play,,Spielen\\",                      // an escape at the end
    };
    for (const char* table : broken) {
        writeTextFile(folders.Data("lang/tables/de.csv"), table);
        Translator fresh;
        ASSERT_TRUE(fresh.Load(folders.Data("lang/languages.tr").c_str()));
        EXPECT_FALSE(fresh.LoadTable(1, true)) << table;
        // A table that exists but cannot be used still makes its language current, though
        // LoadTable returns false and the flag stays down. A missing table, as with French,
        // returns true and raises the flag.
        EXPECT_EQ(fresh.GetCurrentLanguage(), 1);
        EXPECT_FALSE(fresh.TakeLanguageChanged());
        EXPECT_STREQ(fresh.Translate("Play"), "Play") << table;
    }
    EXPECT_NE(Log().find("is not text, context and translation"), std::string::npos);

    // A table past what one may hold is refused unread.
    writeTextFile(folders.Data("lang/tables/de.csv"), std::string(Translator::kMaxTableBytes + 1, 'x'));
    Translator fresh;
    ASSERT_TRUE(fresh.Load(folders.Data("lang/languages.tr").c_str()));
    EXPECT_FALSE(fresh.LoadTable(1, true));
    EXPECT_NE(Log().find("de.csv is larger than a table may be"), std::string::npos);
}

TEST_F(TranslatorTest, BrokenTranslatorFilesLoadNothing)
{
    const char* broken[] = {
        "<TRANSLATOR version=\"1\" dataDirectory=\"tables\"><L id=\"en\"/>",            // cut short
        "<TRANSLATOR dataDirectory=\"tables\"><L id=\"en\"/></TRANSLATOR>",             // no version
        "<TRANSLATOR version=\"one\" dataDirectory=\"t\"><L id=\"en\"/></TRANSLATOR>",  // not a number
        "<TRANSLATOR version=\"1\"><L id=\"en\"/></TRANSLATOR>",                         // no data folder
        "<TRANSLATOR version=\"2\" dataDirectory=\"t\"><L id=\"en\"/></TRANSLATOR>",    // unknown version
        // Names that leave the file's folder (it may come with downloaded content).
        "<TRANSLATOR version=\"1\" dataDirectory=\"..\\..\"><L id=\"en\"/></TRANSLATOR>",
        "<TRANSLATOR version=\"1\" dataDirectory=\"/etc\"><L id=\"en\"/></TRANSLATOR>",
        "<TRANSLATOR version=\"1\" dataDirectory=\"t\"><L id=\"en\" fileDirectory=\"a/../..\"/></TRANSLATOR>",
        "<TRANSLATOR version=\"1\" dataDirectory=\"t\"><L id=\"en\" lookUpTableFilename=\"..\\x.csv\"/></TRANSLATOR>",
        "",
    };
    // One translator serves all rounds, so each failed Load must also leave an empty list, file
    // names returned as given and texts untranslated.
    for (const char* text : broken) {
        writeTextFile(folders.Data("bad.tr"), text);
        EXPECT_FALSE(translator.Load(folders.Data("bad.tr").c_str())) << text;
        EXPECT_EQ(translator.GetLanguageCount(), 0);
        EXPECT_EQ(translator.GetLocalizedFilename("title.png"), "title.png");
        EXPECT_STREQ(translator.Translate("Play"), "Play");
    }
    // Files past what a translator file may hold, refused before a tree is built: an element
    // past its count, a byte past its size.
    std::string many = "<TRANSLATOR version=\"1\" dataDirectory=\"tables\">";
    // Counting starts at 1 because the root element takes one place: with the limit of 1024 named
    // in the message, 1023 L elements are added and the file still loads. One more is refused.
    // Repeated ids are accepted.
    for (size_t i = 1; i < Translator::kMaxFileElements; ++i)
        many += "<L id=\"en\"/>";
    writeTextFile(folders.Data("many.tr"), many + "</TRANSLATOR>");
    EXPECT_TRUE(translator.Load(folders.Data("many.tr").c_str())) << "as many elements as may be";
    writeTextFile(folders.Data("many.tr"), many + "<L id=\"en\"/></TRANSLATOR>");
    EXPECT_FALSE(translator.Load(folders.Data("many.tr").c_str()));
    EXPECT_NE(Log().find("many.tr is not a translator file: more than 1024 elements"), std::string::npos);
    const std::string head = "<TRANSLATOR version=\"1\" dataDirectory=\"tables\"><L id=\"en\"/>";
    // The 13 is the length of the closing root tag, so the file comes to exactly kMaxFileBytes + 1
    // bytes. The padding is blanks in otherwise well-formed text, which leaves the size as the
    // reason for refusal.
    writeTextFile(folders.Data("large.tr"),
                  head + std::string(Translator::kMaxFileBytes + 1 - head.size() - 13, ' ') + "</TRANSLATOR>");
    EXPECT_FALSE(translator.Load(folders.Data("large.tr").c_str()));
    EXPECT_NE(Log().find("large.tr is larger than a translator file may be"), std::string::npos);

    // Nesting deep enough to overflow the reader's stack.
    std::string deep = "<TRANSLATOR version=\"1\" dataDirectory=\"tables\">";
    for (int i = 0; i < 200000; ++i)
        deep += "<L id=\"en\">";
    writeTextFile(folders.Data("deep.tr"), deep);
    EXPECT_FALSE(translator.Load(folders.Data("deep.tr").c_str()));
    EXPECT_EQ(translator.GetLanguageCount(), 0);

    EXPECT_FALSE(translator.Load(folders.Data("missing.tr").c_str()));
    EXPECT_NE(Log().find("Translator: cannot read"), std::string::npos);
}

TEST_F(TranslatorTest, Markers)
{
    LoadGerman();
    // The result is the translation alone; text around a marker is dropped. A marker with a
    // context wins over one without, whether it stands second (fifth case) or first (last case).
    // Blanks outside the bars are skipped, those inside belong to the text. Without a complete
    // marker the input comes back unchanged.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"_tr(|Options|)", "Optionen"},
        {"Go to _tr(|Options|) now", "Optionen"},
        {"_tr(  |Play|  ,  |menu|  )", "Im Menue spielen"},
        {"_tr(| Play|)", " Play"},
        {"_tr(|Options|) and _tr(|Play|,|menu|)", "Im Menue spielen"},
        {"_tr(|Opt|ions|)", "_tr(|Opt|ions|)"},
        {"no marker", "no marker"},
        {"_tr(|Missing|)", "Missing"},
        {"_tr(_tr(|Options|)", "Optionen"},
        {"_tr(|Play|,|menu| x)", "_tr(|Play|,|menu| x)"},
        {"_tr(|Play|,|menu|", "_tr(|Play|,|menu|"},
        {"_tr(|Options|", "_tr(|Options|"},
        {"_tr(|Play|, |menu|) _tr(|Options|)", "Im Menue spielen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translator.TranslateMarkers(c.text), c.result) << c.text;

    // Long texts, such as downloaded news, are scanned without running out of stack.
    const std::string longText(1 << 20, 'a');
    EXPECT_EQ(translator.TranslateMarkers(("_tr(|" + longText + "|)").c_str()), longText);
    EXPECT_EQ(translator.TranslateMarkers((longText + "_tr(|Options|)").c_str()), "Optionen");
    EXPECT_EQ(translator.TranslateMarkers(("_tr(|" + longText).c_str()), "_tr(|" + longText);

    // The size counts the terminating zero: 5 leaves room for the four characters "Opti", and 1
    // for none.
    char buffer[5] = "xxxx";
    EXPECT_STREQ(translator.TranslateMarkersInto("_tr(|Options|)", buffer, 5), "Opti");
    EXPECT_STREQ(translator.TranslateMarkersInto("_tr(|Options|)", buffer, 1), "");
    // This compares pointers, not characters: for a null text the caller still gets its own buffer
    // back.
    EXPECT_EQ(translator.TranslateMarkersInto(nullptr, buffer, 5), buffer);
}

TEST_F(TranslatorTest, LocalizedFileNames)
{
    LoadGerman();
    writeTextFile(folders.Data("lang/tables/de/title-de.png"), "png");
    writeTextFile(folders.Data("lang/tables/de/readme-de"), "text");
    // The folder part is dropped, with a backslash taken as separator, and -de goes before the
    // extension, or at the end if there is none. The file is sought in tables/de, from
    // dataDirectory and fileDirectory. If it does not exist, the name comes back as given.
    EXPECT_EQ(translator.GetLocalizedFilename("gfx\\title.png"), folders.Data("lang/tables/de/title-de.png"));
    EXPECT_EQ(translator.GetLocalizedFilename("readme"), folders.Data("lang/tables/de/readme-de"));
    EXPECT_EQ(translator.GetLocalizedFilename("other.png"), "other.png");
    EXPECT_EQ(translator.GetLocalizedFilename(nullptr), "");
    char buffer[1];
    EXPECT_STREQ(translator.GetLocalizedFilenameInto("title.png", buffer, 1), "");
}

TEST(ShippedLanguages, EnglishLoadsFromTheResourceFolder)
{
    TempFolders folders;
    Translator translator;
    ASSERT_TRUE(translator.Load(SOURCE_DATA "/languages.tr", "en"));
    ASSERT_EQ(translator.GetLanguageCount(), 1);
    EXPECT_STREQ(translator.GetLanguageEnglishName(0), "English");
    EXPECT_TRUE(translator.LoadTable(0, false));
    EXPECT_EQ(translator.TranslateMarkers("_tr(|Play|)"), "Play");
    EXPECT_EQ(readTextFile(folders.Save("log.txt")).find("Translator"), std::string::npos);
}
