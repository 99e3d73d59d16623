// A table-driven check of a widget's attribute forms: each row sets one attribute from a text
// and expects the text it reads back and whether the failure line was printed.
#pragma once

#include "ZoomFixture.h"

struct AttributeCase {
    const char* name;
    const char* text;
    const char* readBack;
    bool fails;
};

// Sets every row on the object in turn (each from the value the earlier rows left).
inline void checkAttributeTable(ZoomTest& test, ZObject& object, const std::vector<AttributeCase>& rows,
                                const std::function<std::string()>& newLog)
{
    newLog();
    for (const AttributeCase& row : rows) {
        object.SetAttribute(row.name, row.text);
        EXPECT_EQ(object.GetAttribute(row.name), row.readBack) << row.name << " <- '" << row.text << "'";
        const std::string failure =
            std::string("failed SetAttribute(\"") + row.name + "\",\"" + row.text + "\")";
        const std::string log = newLog();
        EXPECT_EQ(log.find(failure) != std::string::npos, row.fails)
            << row.name << " <- '" << row.text << "': " << log;
        EXPECT_EQ(object.GetCustomAttributes().count(row.name), 0u) << row.name;
    }
    (void)test;
}

// The widget attributes GetModifiedAttributes lists beyond ZObject's own.
inline std::vector<std::string> modifiedWidgetAttributes(const ZObject& object, bool includeAll)
{
    ZAttributeSet all;
    object.GetModifiedAttributes(all, includeAll);
    const ZAttributeCatalogue* own = object.ClassCatalogue();
    std::vector<std::string> names;
    for (const auto& [name, text] : all)
        if (own && own->Find(name) && !ZObject::attributeCatalogue().Find(name))
            names.push_back(name + "=" + text);
    return names;
}
