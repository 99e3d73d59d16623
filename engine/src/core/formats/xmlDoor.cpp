/*
 * Refuses a document at the first limit it breaks and hands it to the Boost parser only after its
 * size, nesting and element count have all passed. The limits come from a table row picked by the
 * reader's number. A refusal whose kind is still NONE at the end means success.
 */
#include "xmlDoor.h"

#include "treeNesting.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <iterator>
#include <new>
#include <sstream>

namespace pt = boost::property_tree;

namespace {

// xmlReaderLimits indexes the table without a search, so a swapped row would silently give a
// reader another's bounds. A missing row fails the size comparison against COUNT.
constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < std::size(kXmlReaders); ++i)
        if (size_t(kXmlReaders[i].reader) != i)
            return false;
    return std::size(kXmlReaders) == size_t(XmlReader::COUNT);
}
static_assert(rowsInOrder(), "a reader's row stands at its number");

} // namespace

XmlRefusal readXmlThroughDoor(XmlReader reader, const std::string& text, pt::ptree& tree)
{
    const XmlReaderLimits& limits = xmlReaderLimits(reader);
    XmlRefusal refusal;
    if (text.size() > limits.bytes) {
        refusal.kind = XmlRefusal::TOO_LARGE;
        return refusal;
    }
    // Depth and elements in one scan: the first bound passed is the refusal.
    const XmlShape shape = xmlShape(text.data(), text.size(), limits.elements);
    if (shape.overflowAt != NESTING_OK) {
        refusal.kind = XmlRefusal::TOO_DEEP;
        refusal.offset = shape.overflowAt;
        return refusal;
    }
    // The scan stops counting one past the limit: a badge with 500 elements reports 17 against its
    // 16, and exactly 16 passes.
    if (shape.elements > limits.elements) {
        refusal.kind = XmlRefusal::TOO_MANY_ELEMENTS;
        return refusal;
    }
    std::istringstream in(text);
    try {
        pt::read_xml(in, tree, pt::xml_parser::no_comments);
    } catch (const pt::xml_parser_error& e) {
        refusal.kind = XmlRefusal::NOT_XML;
        refusal.line = e.line();
        refusal.message = e.message();
    } catch (const std::bad_alloc&) {
        refusal.kind = XmlRefusal::NO_MEMORY;
    }
    return refusal;
}
