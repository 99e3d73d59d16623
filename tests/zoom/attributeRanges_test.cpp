// Every attribute of every element kind against the table of ranges: walked from the code's
// own lists (the kinds the reader makes, the catalogue of each), so that an attribute added
// later that takes a number or a free text without a range fails, and so does a row of the
// table that names no attribute.
#include "ZoomFixture.h"
#include "attributeNumbers.h"

#include "zoom/model/attributeRanges.h"
#include "zoom/model/zmlText.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a hostile document sets numbers to.
const char* const kHostileNumbers[] = {"nan", "inf", "-inf", "1e308", "-1e308", "4294967296", "-4294967296"};

// What the attribute holds after a document set it, against its range; empty when it holds.
std::string checkRange(ZObject& object, const ZAttributeDescriptor& entry)
{
    const std::string name = entry.name;
    const ZValueRange& range = entry.range;
    std::string faults;
    switch (range.kind) {
    case ZValueRange::FREE:
        // It takes values of its own: neither a number nor a long text read back.
        object.SetAttribute(name, "12345.5");
        if (object.GetAttribute(name) == "12345.5")
            faults += " takes a number, and has no range;";
        object.SetAttribute(name, std::string(20000, 'x'));
        if (object.GetAttribute(name).size() >= 20000)
            faults += " takes a free text, and has no range;";
        break;
    case ZValueRange::NUMBER:
        if (!(range.low <= range.high))
            faults += " a range of no values;";
        for (const char* text : kHostileNumbers) {
            object.SetAttribute(name, text);
            for (double number : numbersOf(object.GetAttribute(name)))
                if (!(number >= range.low && number <= range.high))
                    faults += std::string(" ") + text + " reads back as " + formatNumber(number) + ";";
        }
        for (double number : numbersOf(entry.defaultText))
            if (!(number >= range.low && number <= range.high))
                faults += " its default is past its range;";
        break;
    case ZValueRange::TEXT:
        object.SetAttribute(name, std::string(range.maxBytes + 100, 'x'));
        if (object.GetAttribute(name).size() > range.maxBytes)
            faults += " keeps " + std::to_string(object.GetAttribute(name).size()) + " bytes of text;";
        break;
    }
    return faults;
}

TEST_F(ZoomTest, EveryAttributeOfEveryKindHoldsWhatADocumentSetsToItsRange)
{
    std::string body;
    for (const std::string& kind : Zoom::ElementKinds())
        body += "<" + kind + " id=\"" + kind + "\"/>\n";
    ASSERT_TRUE(LoadText(document(body), false)) << Log();

    std::set<std::pair<std::string, std::string>> declared;
    for (const std::string& kind : Zoom::ElementKinds()) {
        ZObject& object = Object(kind);
        std::vector<const ZAttributeCatalogue*> catalogues = {&ZObject::attributeCatalogue()};
        if (const ZAttributeCatalogue* own = object.ClassCatalogue())
            catalogues.push_back(own);
        for (const ZAttributeCatalogue* catalogue : catalogues)
            for (const ZAttributeDescriptor& entry : catalogue->Entries()) {
                declared.insert({catalogue->Kind(), entry.name});
                const std::string faults = checkRange(object, entry);
                EXPECT_EQ(faults, "") << kind << " " << entry.name;
            }
        // A name no class declares is a custom attribute: a free text, bounded too.
        object.SetAttribute("note", std::string(customAttributeRange().maxBytes + 1, 'x'));
        EXPECT_EQ(object.GetAttribute("note"), "") << kind << ": a custom text past its length takes none";
    }
    for (const auto& row : attributeRangeRows())
        EXPECT_TRUE(declared.count(row)) << row.first << " " << row.second << ": a row of no attribute";
}

// A text is cut at the start of a character, a number past its range takes its fallback
// (the nearer end, or the default for text sizes and what is not a number), and a whole
// number past 32 bits is refused by its reader, which keeps the value.
TEST_F(ZoomTest, ATextPastItsRangeTakesItsFallbackAndTheLogSaysSo)
{
    ASSERT_TRUE(LoadText(document("<TEXT id=\"t\"/><RECTANGLE id=\"r\"/><LAYOUT id=\"l\" gridLineSize=\"3\"/>"), false));
    const struct {
        const char* id;
        const char* name;
        std::string text;
        std::string readBack;
        const char* logged;
    } cases[] = {
        {"t", "text", std::string(16383, 'x') + "\xC3\xA9", std::string(16383, 'x'),
         "TEXT text - longer than 16384 bytes: 16385 bytes (cut there)"},
        {"t", "pointSize", "-inf", "25", "TEXT pointSize - infinite: -inf (switching to the default, \"25\")"},
        {"t", "pointSize", "200", "200", nullptr},
        {"t", "pointSize", "200.5", "25", "TEXT pointSize - larger than 200: 200.5 (switching to the default, \"25\")"},
        {"t", "pointSize", "-3", "-3", nullptr},
        {"r", "borderWidth", "-1", "0", "RECTANGLE borderWidth - smaller than 0: -1 (switching to 0)"},
        {"r", "x", "nan", "", "RECTANGLE x - not a number: nan (switching to the default, \"\")"},
        {"r", "anchorsLeft", "1e9%", "1000000%", "RECTANGLE anchorsLeft - larger than 1000000: 1e9 (switching to 1000000%)"},
        {"r", "anchorsLeft", "left", "left", nullptr},
        {"l", "gridLineSize", "1e300", "3", "failed SetAttribute(\"gridLineSize\",\"1e300\")"},
    };
    for (const auto& c : cases) {
        NewLog();
        Object(c.id).SetAttribute(c.name, c.text);
        EXPECT_EQ(Object(c.id).GetAttribute(c.name), c.readBack) << c.id << " " << c.name;
        const std::string log = NewLog();
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        } else {
            EXPECT_EQ(log, "") << c.name;
        }
    }
}

} // namespace
