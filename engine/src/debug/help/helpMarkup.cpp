/*
 * Parses help pages into lines and pieces, searches the shown text and sorts link targets. Pieces
 * and matches are offsets into the page string, not copies, so they hold only while that string is
 * unchanged. A search parses the page afresh through visitHelpTextSegments and looks at one piece
 * at a time, so a match cannot run across a link's edge or a line end, and matches come out in
 * page order.
 */
#include "helpMarkup.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Links of one line's text [from, to): text pieces between them.
void splitLinks(const std::string& page, size_t from, size_t to, std::vector<HelpPiece>& pieces)
{
    size_t cursor = from;
    size_t search = from;
    while (search < to) {
        const size_t open = page.find('[', search);
        if (open == std::string::npos || open >= to)
            break;
        const size_t close = page.find(']', open + 1);
        // A bracket that starts no link stays text: search moves past it while cursor stays
        // behind. In "[a] [b](c)" the first bracket fails, the second succeeds, and the pieces are
        // the text "[a] " and the link "b" with target "c".
        if (close == std::string::npos || close + 1 >= to || page[close + 1] != '(') {
            search = open + 1;
            continue;
        }
        const size_t end = page.find(')', close + 2);
        if (end == std::string::npos || end >= to) {
            search = open + 1;
            continue;
        }
        // The test against cursor also prevents a read before the string when the page begins with
        // a bracket. The "!" is left out of the text piece before the image.
        const bool image = open > cursor && page[open - 1] == '!';
        const size_t textEnd = image ? open - 1 : open;
        if (textEnd > cursor)
            pieces.push_back({HelpPiece::Text, cursor, textEnd, 0, 0});
        pieces.push_back({image ? HelpPiece::Image : HelpPiece::Link, open + 1, close, close + 2, end});
        cursor = search = end + 1;
    }
    if (cursor < to)
        pieces.push_back({HelpPiece::Text, cursor, to, 0, 0});
}

HelpLine parseLine(const std::string& page, size_t from, size_t to)
{
    HelpLine line;
    size_t at = from;
    while (at < to && page[at] == ' ')
        ++at;
    line.leadingSpaces = int(at - from);
    if (at < to && page[at] == '#') {
        size_t hashes = at;
        while (hashes < to && page[hashes] == '#')
            ++hashes;
        // Without a blank after the hashes, at has not moved and they are shown as text. More than
        // three hashes count as level 3.
        if (hashes < to && page[hashes] == ' ') {
            line.heading = std::min(int(hashes - at), 3);
            at = hashes + 1;
        }
    } else if (line.leadingSpaces >= 2 && at + 1 < to && page[at] == '*' && page[at + 1] == ' ') {
        line.bullet = true;
        at += 2;
    }
    splitLinks(page, at, to, line.pieces);
    return line;
}

size_t pageLength(const std::string& page)
{
    return std::strlen(page.c_str());
}

bool startsWithNoCase(const std::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    // Only the text is lowered, so prefix must be given in lower case. The cast matters because
    // std::tolower is undefined for negative char values.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

void findPlain(const std::string& page, size_t start, size_t end, const std::string& query, bool anyCase,
               std::vector<HelpMatch>& matches)
{
    const auto same = [anyCase](char a, char b) {
        return anyCase ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
                       : a == b;
    };
    auto at = page.begin() + long(start);
    const auto stop = page.begin() + long(end);
    while (true) {
        at = std::search(at, stop, query.begin(), query.end(), same);
        if (at == stop)
            return;
        const size_t offset = size_t(at - page.begin());
        matches.push_back({offset, offset + query.size()});
        // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2. The query must not be empty,
        // or this loop would never advance; searchHelpPage returns early for that.
        at += long(query.size());
    }
}

void findRegex(const std::string& page, size_t start, size_t end, const boost::regex& expression,
               std::vector<HelpMatch>& matches)
{
    try {
        auto at = page.begin() + long(start);
        const auto stop = page.begin() + long(end);
        for (boost::sregex_iterator it(at, stop, expression), last; it != last; ++it) {
            // A pattern such as "x*" also matches nothing at all, which would give matches without
            // any text.
            if (it->length(0) == 0)
                continue;
            const size_t offset = size_t((*it)[0].first - page.begin());
            matches.push_back({offset, offset + size_t(it->length(0))});
        }
    } catch (const std::exception&) {
        // A pattern too costly for this piece finds nothing in it.
    }
}

struct SearchContext {
    const std::string* page;
    const std::string* query;
    int mode;
    const boost::regex* expression;
    std::vector<HelpMatch>* matches;
};

void searchSegment(void* context, size_t start, size_t end)
{
    auto& c = *static_cast<SearchContext*>(context);
    const std::string& page = *c.page;
    // One leading blank is left out of the search, so in "[a](b) now" the query " now" finds
    // nothing while "now" does.
    if (start < end && page[start] == ' ')
        ++start;
    if (end - start == 1 && (page[start] == '\n' || page[start] == '\r'))
        return;
    if (start >= end)
        return;
    if (c.expression)
        findRegex(page, start, end, *c.expression, *c.matches);
    else
        findPlain(page, start, end, *c.query, c.mode == 0, *c.matches);
}

} // namespace

std::vector<HelpLine> parseHelpPage(const std::string& page)
{
    std::vector<HelpLine> lines;
    const size_t length = pageLength(page);
    size_t from = 0;
    while (from < length) {
        size_t to = page.find('\n', from);
        // The second test covers a line feed that lies behind a NUL byte. A line feed at the very
        // end adds no empty line, as from then equals length.
        if (to == std::string::npos || to > length)
            to = length;
        lines.push_back(parseLine(page, from, to));
        from = to + 1;
    }
    return lines;
}

void visitHelpTextSegments(const std::string& page, void (*visit)(void* context, size_t start, size_t end),
                           void* context)
{
    for (const HelpLine& line : parseHelpPage(page))
        for (const HelpPiece& piece : line.pieces)
            if (piece.kind != HelpPiece::Image)
                visit(context, piece.start, piece.end);
}

std::vector<HelpMatch> searchHelpPage(const std::string& page, const std::string& query, int mode)
{
    std::vector<HelpMatch> matches;
    if (query.empty())
        return matches;
    boost::regex expression;
    // Any mode other than 0, 2 and 3 is searched as plain text in exact case.
    const bool regex = mode == 2 || mode == 3;
    if (regex) {
        try {
            boost::regex::flag_type flags = boost::regex::perl;
            if (mode == 2)
                flags |= boost::regex::icase;
            expression.assign(query, flags);
        } catch (const std::exception&) {
            // A pattern that does not compile gives no matches rather than an error.
            return matches;
        }
    }
    SearchContext context = {&page, &query, mode, regex ? &expression : nullptr, &matches};
    visitHelpTextSegments(page, searchSegment, &context);
    return matches;
}

HelpLinkKind classifyHelpLink(const std::string& target, std::string* rest)
{
    if (startsWithNoCase(target, "http://") || startsWithNoCase(target, "https://")) {
        *rest = target;
        return HelpLinkKind::Web;
    }
    if (startsWithNoCase(target, "txt://")) {
        *rest = target.substr(6);
        return HelpLinkKind::SourceFile;
    }
    *rest = target;
    return HelpLinkKind::Page;
}

bool isContainedHelpPath(const std::string& name)
{
    // cp_path turns ":" and "\" into "/" as well.
    if (name.empty() || std::strchr("/\\:", name[0]) || name.find('\0') != std::string::npos)
        return false;
    size_t from = 0;
    while (from <= name.size()) {
        size_t to = name.find_first_of("/\\:", from);
        if (to == std::string::npos)
            to = name.size();
        // Whole parts are compared, so "a/../b" is refused but "a..b" is allowed. The last part,
        // which no separator ends, is checked too, so "a/.." is refused.
        if (name.compare(from, to - from, "..") == 0)
            return false;
        from = to + 1;
    }
    return true;
}
