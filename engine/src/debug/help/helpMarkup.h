// The help pages' markup: lines indented by pairs of spaces, headings ("# " to "### "),
// bullet items ("* " after at least two spaces), links "[text](target)" and images
// "![text](target)". A page is read into lines of pieces that the renderer draws and the search
// looks through, both by the same rules. Nothing else is markup.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct HelpPiece {
    enum Kind { Text, Link, Image };
    Kind kind = Text;
    size_t start = 0, end = 0;             // the shown text, as offsets into the page
    size_t targetStart = 0, targetEnd = 0; // a link's or image's target
};

struct HelpLine {
    int leadingSpaces = 0;
    int heading = 0; // 1 to 3; 0 for none
    bool bullet = false;
    std::vector<HelpPiece> pieces;
};

// A NUL byte ends the page; the text after the last line feed is the last line.
std::vector<HelpLine> parseHelpPage(const std::string& page);

// Every piece of text the page shows (line texts and links' texts, not targets or images), in
// the page's order.
void visitHelpTextSegments(const std::string& page, void (*visit)(void* context, size_t start, size_t end),
                           void* context);

// Search modes: 0 any case, 1 exact case, 2 a regular expression in any case, 3 with case.
using HelpMatch = std::pair<size_t, size_t>;
std::vector<HelpMatch> searchHelpPage(const std::string& page, const std::string& query, int mode);

enum class HelpLinkKind { Web, SourceFile, Page };
// By the target's prefix in any case: "http://" and "https://" are web pages, "txt://" names a
// source file (the rest of the target), anything else a page of the table of contents.
HelpLinkKind classifyHelpLink(const std::string& target, std::string* rest);

// A name of a file inside the help folder: not empty, not absolute, no ".." part.
bool isContainedHelpPath(const std::string& name);
