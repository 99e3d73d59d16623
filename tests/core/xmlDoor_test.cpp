// The door of documents from outside: each reader's row of limits holds at its edge, the
// first bound a text passes is the refusal, and a text within them is read.
#include "core/formats/xmlDoor.h"

#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string rootOfElements(size_t count)
{
    std::string text = "<R>";
    for (size_t i = 1; i < count; ++i)
        text += "<e/>";
    return text + "</R>";
}

} // namespace

TEST(XmlDoor, EachReadersLimitsHoldAtTheirEdge)
{
    for (const XmlReaderLimits& row : kXmlReaders) {
        SCOPED_TRACE(row.name);
        boost::property_tree::ptree tree;
        EXPECT_EQ(readXmlThroughDoor(row.reader, rootOfElements(row.elements), tree).kind, XmlRefusal::NONE);
        EXPECT_EQ(tree.get_child("R").size(), row.elements - 1);
        EXPECT_EQ(readXmlThroughDoor(row.reader, rootOfElements(row.elements + 1), tree).kind,
                  XmlRefusal::TOO_MANY_ELEMENTS);
        std::string padded = "<R/>";
        padded.resize(row.bytes, ' ');
        EXPECT_EQ(readXmlThroughDoor(row.reader, padded, tree).kind, XmlRefusal::NONE);
        padded += ' ';
        EXPECT_EQ(readXmlThroughDoor(row.reader, padded, tree).kind, XmlRefusal::TOO_LARGE);
    }
}

TEST(XmlDoor, TheFirstBoundPassedIsTheRefusal)
{
    boost::property_tree::ptree tree;
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<d>";
    const XmlRefusal tooDeep = readXmlThroughDoor(XmlReader::INTERFACE, "\n" + deep, tree);
    EXPECT_EQ(tooDeep.kind, XmlRefusal::TOO_DEEP);
    EXPECT_EQ(tooDeep.offset, 1u + 256 * 3) << "where the first level too deep opens";
    // Past the badge's sixteen elements before any level is too deep.
    EXPECT_EQ(readXmlThroughDoor(XmlReader::BADGE, rootOfElements(20) + deep, tree).kind, XmlRefusal::TOO_MANY_ELEMENTS);
    const XmlRefusal broken = readXmlThroughDoor(XmlReader::BADGE, "<R>\n<a></b>", tree);
    EXPECT_EQ(broken.kind, XmlRefusal::NOT_XML);
    EXPECT_EQ(broken.line, 2u);
}
