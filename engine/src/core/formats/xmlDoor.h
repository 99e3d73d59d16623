// The one door of every XML document that can come from outside the game (a download, or a
// file a download replaces): its bytes, nesting and elements are bounded in one scan before a
// tree is built, then it is read. Each reader has its row of limits; what a reader does with
// a refusal (its log line, its fallback) is its own.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <string>

enum class XmlReader { INTERFACE, CATALOGUE, BADGE, TRANSLATOR, COUNT };

struct XmlReaderLimits {
    XmlReader reader;
    const char* name;
    size_t bytes;
    size_t elements;
};

// The largest shipped interface document holds 322 elements in 36 kB, the catalogue shares
// its bounds; a badge is one element, a translator file a few dozen.
constexpr XmlReaderLimits kXmlReaders[] = {
    {XmlReader::INTERFACE, "interface document", size_t(256) << 10, 4608},
    {XmlReader::CATALOGUE, "catalogue", size_t(256) << 10, 4608},
    {XmlReader::BADGE, "badge", size_t(64) << 10, 16},
    {XmlReader::TRANSLATOR, "translator file", size_t(64) << 10, 1024},
};

constexpr const XmlReaderLimits& xmlReaderLimits(XmlReader reader)
{
    return kXmlReaders[size_t(reader)];
}

struct XmlRefusal {
    enum Kind { NONE, TOO_LARGE, TOO_DEEP, TOO_MANY_ELEMENTS, NOT_XML, NO_MEMORY } kind = NONE;
    // TOO_DEEP: where the first opening too deep stands; NOT_XML: the line of the fault.
    size_t offset = 0;
    size_t line = 0;
    std::string message;
    explicit operator bool() const { return kind != NONE; }
};

// Reads the text into `tree` (comments left out) when it is within the reader's limits.
XmlRefusal readXmlThroughDoor(XmlReader reader, const std::string& text, boost::property_tree::ptree& tree);
