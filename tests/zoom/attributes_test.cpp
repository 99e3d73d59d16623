// The attributes of objects: how each form reads and prints, what a text that does not read
// does, custom attributes, and the attribute text of a document element.
#include "ZoomFixture.h"

#include "zoom/model/zmlText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

TEST_F(ZoomTest, EachAttributeFormReadsAndPrintsItsTexts)
{
    struct Case {
        const char* name;
        const char* text;
        const char* printed;
        bool fails;
    } cases[] = {
        {"width", "100", "100", false},
        {"width", "", "", false},
        {"width", "abc", "", true},
        {"x", "-12.5", "-12.5", false},
        {"r", "0.1", "0.10000000000000001", false},
        {"r", "5e-1", "0.5", false},
        // Read, then held to the attribute's range: the default for not a number.
        {"r", "nan", "1", false},
        {"r", "-INF", "-1000000", false},
        {"r", "Infinity", "1000000", false},
        {"r", "nan(chars)", "1", false},
        {"visibleFlag", "yes", "FALSE", false},
        {"visibleFlag", "True", "TRUE", false},
        {"clipFlag", "", "FALSE", false},
        {"anchorsLeft", "25%", "25%", false},
        {"anchorsLeft", "25", "25", false},
        {"anchorsLeft", "HORIZONTALCENTER", "horizontalCenter", false},
        {"anchorsLeft", "", "", false},
        {"anchorsLeft", "x%", "", true},
        {"anchorsRelativeWidth", "50", "50%", false},
        {"anchorsRelativeWidth", "50%", "50%", false},
        {"anchorsFillFlag", "true", "TRUE", false},
        {"anchorsFillFlag", "no", "", false},
        {"anchorsMargins", "10", "10", false},
        {"transformOrigin", "middle", "center", false},
        {"transformOrigin", "TOPLEFT", "topLeft", false},
        {"colliderType", "AABB", "aabb", false},
        {"colliderType", "nonsense", "none", false},
        {"colliderPolygonCurveTolerance", "7.9", "7", false},
        {"colliderPolygonCurveTolerance", "-2.5", "-2", false},
        {"colliderPolygon", "M 0,0 10,0 10,10 Z", "M 0,0 10,0 10,10 Z", false},
        {"data", " kept as it is ", " kept as it is ", false},
    };
    for (const Case& c : cases) {
        ZObject* object = Add("o");
        // Drops whatever adding the object logged, so the check below sees only the lines of this
        // one SetAttribute.
        NewLog();
        object->SetAttribute(c.name, c.text);
        EXPECT_EQ(object->GetAttribute(c.name), c.printed) << c.name << " = '" << c.text << "'";
        const std::string failure = std::string("failed SetAttribute(\"") + c.name + "\",\"" + c.text + "\")\n";
        // The whole new log must equal the failure line for a row to count as failed. A value held
        // to its range, such as "nan" for r, therefore has fails set to false even where the log
        // mentions the change.
        EXPECT_EQ(NewLog() == failure, c.fails) << c.name << " = '" << c.text << "'";
        EXPECT_FALSE(object->GetCustomAttributes().count(c.name)) << "a declared name never becomes custom";
        object->Clear(false);
    }
}

TEST_F(ZoomTest, NumbersAreReadWholeOrNotAtAllAndAFailureKeepsTheValue)
{
    // Starts from 3 so that a refused text can be told by the 3 that stays. Spaces at either end,
    // an exponent without digits, a hexadecimal form and the empty text are all refused here, and
    // each refusal logs one line naming the attribute and the text.
    ZObject* object = Add("o", nullptr, "zOrder=\"3\"");
    for (const char* text : {"abc", " 1", "1 ", "1e", "1e+", "+", "-", "0x10", ".", "1.2.3", ""}) {
        NewLog();
        object->SetAttribute("zOrder", text);
        EXPECT_EQ(object->zOrder, 3) << "'" << text << "'";
        EXPECT_EQ(NewLog(), std::string("failed SetAttribute(\"zOrder\",\"") + text + "\")\n");
    }
    for (const char* text : {"+4", ".5", "5.", "1E3"}) {
        object->SetAttribute("zOrder", text);
        EXPECT_NE(object->zOrder, 3) << text;
    }
}

TEST_F(ZoomTest, NamesNoClassDeclaresAreCustomAttributes)
{
    ZObject* object = Add("o");
    // The declared name is the lower-case x, so this goes to the custom attributes and leaves the
    // position and its explicit flag untouched.
    object->SetAttribute("X", "10");
    EXPECT_EQ(object->GetAttribute("X"), "10");
    EXPECT_EQ(object->GetAttribute("x"), "") << "names are matched with their letter case";
    EXPECT_FALSE(object->explicitXFlag);
    EXPECT_TRUE(object->IsAttribute("X"));
    EXPECT_TRUE(object->IsAttribute("x"));
    EXPECT_FALSE(object->IsAttribute("nothing"));
    object->SetAttribute("X", "11");
    EXPECT_EQ(object->GetAttribute("X"), "11");
}

TEST_F(ZoomTest, AFreshObjectCarriesEveryDefaultAndPrintsOnlyWhatDiffers)
{
    // The empty id matters for the printing below: a real id would differ from its default and be
    // printed too.
    ZObject* object = Add("", nullptr);
    EXPECT_EQ(object->GetTag(), "OBJECT");
    EXPECT_TRUE(object->GetActiveFlag() && object->GetVisibleFlag() && object->GetCollidableFlag() &&
                object->GetEnabledFlag());
    EXPECT_EQ(object->a, 1);
    EXPECT_EQ(object->scaleX, 1);
    EXPECT_EQ(object->transformOrigin, TransformOrigin::Center);
    EXPECT_EQ(object->colliderType, ColliderType::None);
    EXPECT_EQ(object->colliderPolygonCurveTolerance, 5);

    std::string text;
    object->PrintAttributes(text, 0);
    EXPECT_EQ(text, "serialNumber=\"" + std::to_string(object->GetSerialNumber()) + "\"")
        << "the serial number never equals its empty default";
    // Reuses the string that still holds the serial number. That it ends up empty shows that
    // PrintAttributes replaces the text instead of adding to it.
    object->PrintAttributes(text, SAVE_NO_SERIAL_NUMBERS);
    EXPECT_EQ(text, "");

    // Set out of name order on purpose, and mixing a declared name with custom ones: the output
    // sorts both kinds together as alpha, r, zebra.
    object->SetAttribute("r", "0.5");
    object->SetAttribute("zebra", "a\"b<&c");
    object->SetAttribute("alpha", "1");
    object->PrintAttributes(text, SAVE_NO_SERIAL_NUMBERS);
    EXPECT_EQ(text, "alpha=\"1\" r=\"0.5\" zebra=\"a&quot;b&lt;&amp;c\"") << "in name order, the values escaped";

    ZAttributeSet all;
    // With true as the second argument the set also includes attributes still at their defaults,
    // which is why its size follows the catalogue and not the changes made above.
    object->GetModifiedAttributes(all, true);
    EXPECT_EQ(all.size(), ZObject::attributeCatalogue().Entries().size() - 1) << "every declared name but data";
}

// IsAttribute asks the object's classes whether they declare the name; its answers are those
// of finding the attribute (declared by the class or inherited, else custom), in every class.
TEST_F(ZoomTest, IsAttributeAnswersAsFindingTheAttributeDoesInEveryClass)
{
    const char* const types[] = {"OBJECT",    "SHAPE",     "RECTANGLE", "TEXT",  "TEXTEDIT", "MOUSEAREA",
                                 "VIEWER",    "SCROLLBAR", "LAYOUT",    "IMAGE", "GRADIENT", "SCENE"};
    std::string body;
    // Each element takes its type as its id, so Object(type) finds it later, and carries one
    // custom attribute to cover names that no class declares.
    for (const char* type : types)
        body += std::string("<") + type + " id=\"" + type + "\" custom=\"1\"/>\n";
    ASSERT_TRUE(LoadText(document(body)));

    // Every class is asked every name any class declares, and names none does.
    std::set<std::string> names = {"data", "implicitWidth", "implicitHeight", "custom", "Custom", "X", "tag", ""};
    for (const char* type : types) {
        ZAttributeSet declared;
        Object(type).GetModifiedAttributes(declared, true);
        for (const auto& [name, text] : declared)
            names.insert(name);
    }
    // Crosses all types with all names, so a name declared by one class is also asked of the
    // classes that lack it. Only the two answers are compared; the text that FindAttribute fills
    // in is ignored.
    for (const char* type : types)
        for (const std::string& name : names) {
            std::string text;
            EXPECT_EQ(Object(type).IsAttribute(name), Object(type).FindAttribute(name, text)) << type << " " << name;
        }

    // Fixed answers, because the comparison above would still hold if both functions were wrong in
    // the same way. They pin inheritance (pointSize on TEXTEDIT), its limits (echoMode is not on
    // TEXT) and letter case.
    const struct {
        const char* type;
        const char* name;
        bool answer;
    } rows[] = {
        {"IMAGE", "source", true},          {"IMAGE", "rotation", true},   {"IMAGE", "pointSize", false},
        {"TEXTEDIT", "pointSize", true},    {"TEXTEDIT", "echoMode", true}, {"TEXT", "echoMode", false},
        {"VIEWER", "contentX", true},       {"SCROLLBAR", "contentX", false}, {"SCENE", "source", false},
        {"GRADIENT", "Gradient", false},    {"OBJECT", "custom", true},    {"SCROLLBAR", "custom", true},
        {"OBJECT", "tag", false},           {"OBJECT", "", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Object(row.type).IsAttribute(row.name), row.answer) << row.type << " " << row.name;
}

TEST(ZmlText, NumbersPrintAsSeventeenDigitPrintfDoes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Covers signed zero, fractions with no exact binary form, values on both sides of the switch
    // to exponent form, the smallest denormals, infinities and NaN of both signs.
    for (double value : {0.0, -0.0, 1.0, -3.0, 0.1, 1.0 / 3, 2.5e-8, 1e21, 123456789012345678.0, 1e300, 5e-324,
                         -1e-310, 4294967295.0, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), nan, std::copysign(nan, -1.0)}) {
        char expected[64];
        // Seventeen significant digits are enough to read any double back unchanged, at the price
        // of texts like 0.10000000000000001 for 0.1. The expected text comes from the platform's
        // own printf, so its spelling of NaN and infinity is followed too.
        std::snprintf(expected, sizeof expected, "%.17g", value);
        EXPECT_EQ(formatNumber(value), expected);
    }
}
