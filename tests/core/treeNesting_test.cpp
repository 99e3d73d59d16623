// The count of an XML text's elements that readers of outside XML take before building a tree:
// every element the reader would build counts, nothing else does (a name inside a comment, a
// section of character data, an attribute's value, a document type), and the count stops just
// past its limit.
#include "core/formats/treeNesting.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(XmlElementCount, CountsTheElementsTheReaderBuildsAndStopsPastTheLimit)
{
    const struct {
        std::string text;
        size_t limit;
        size_t counted;
    } cases[] = {
        {"<a/>", 10, 1},
        {"<a><b/><c x=\"1\"></c>text</a>", 10, 3},
        {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ELEMENT a ANY><!-- <b/> -->]><a/>", 10, 1},
        {"<a><!-- <b/><c/> --><![CDATA[<d/><e/>]]></a>", 10, 1},
        {"<a x=\"<b/>\" y='<c></c>'/>", 10, 1},
        {"<a/><b/><c/>", 10, 3},
        // Past the limit the scan stops: the first element past it is the last counted.
        {"<a><b/><b/><b/><b/><b/><b/><b/><b/><b/></a>", 3, 4},
        {"<a><b/><b/></a>", 3, 3},
        // Where the reader would stop with an error, the count stops too.
        {"<a><b/><c", 10, 2},
        {"", 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlElementCount(c.text.data(), c.text.size(), c.limit), c.counted) << c.text;
}

} // namespace
