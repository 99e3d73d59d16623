/*
 * Turns the parsed lines of a help page into positioned runs and finds runs by height or by page
 * offset. layoutHelpPage feeds the lines in order to one HelpLayouter, whose pen (x, y) moves
 * right in Place and down in EndRow and EmptyRow. Runs are appended so that neither their y nor
 * their end offset ever decreases; the binary searches in FirstRunBelow and RunAt depend on both
 * orders.
 */
#include "helpLayout.h"

#include <algorithm>

namespace {

class HelpLayouter {
public:
    HelpLayouter(const std::string& page, const HelpMetrics& metrics, float wrapWidth)
        : page(page), metrics(metrics), wrapWidth(wrapWidth)
    {
    }

    void Line(const HelpLine& line, size_t lineStart)
    {
        // A bullet uses up one step for itself: four leading spaces give two steps for plain text
        // but one for a bullet item.
        const int steps = std::max(line.leadingSpaces / 2 - (line.bullet ? 1 : 0), 0);
        const float indent = metrics.indentStep * float(steps);
        if (line.heading > 0)
            EmptyRow(0);
        level = uint8_t(line.heading);
        rowStart = x = indent;
        rowHeight = 0;
        lineEmpty = true;
        // The bullet leaves lineEmpty set, so the first word stays beside it even when it is too
        // wide.
        if (line.bullet) {
            HelpRun bullet;
            bullet.kind = HelpRun::Bullet;
            bullet.start = bullet.end = bullet.owner = lineStart;
            Place(bullet, metrics.bulletWidth, metrics.lineHeight[level]);
            // Wrapped rows of the item line up with its text, not with the bullet.
            rowStart = x;
        }
        for (const HelpPiece& piece : line.pieces) {
            if (piece.kind == HelpPiece::Image)
                Picture(piece);
            else
                Words(piece);
        }
        // A line without pieces still takes up a row of text height.
        if (rowHeight == 0)
            rowHeight = metrics.lineHeight[level];
        EndRow();
        level = 0;
        if (line.heading > 0) {
            HelpRun separator;
            separator.kind = HelpRun::Separator;
            // After the heading's text, so that the runs stay in the page's order.
            separator.start = separator.end = separator.owner =
                layout.runs.empty() ? lineStart : std::max(lineStart, layout.runs.back().end);
            rowStart = x = indent;
            Place(separator, std::max(wrapWidth - indent, 0.0f), 1);
            EndRow();
            EmptyRow(0);
        }
    }

    HelpPageLayout layout;

private:
    void EmptyRow(int rowLevel)
    {
        layout.height = std::max(layout.height, y + metrics.lineHeight[rowLevel]);
        y += metrics.lineHeight[rowLevel] + metrics.itemSpacing;
    }

    void EndRow()
    {
        // Taken before the spacing is added, so the page's height does not include the gap after
        // its last row.
        layout.height = std::max(layout.height, y + rowHeight);
        y += rowHeight + metrics.itemSpacing;
        rowHeight = 0;
        x = rowStart;
    }

    void Place(HelpRun run, float width, float height)
    {
        run.level = level;
        run.x = x;
        run.y = y;
        run.width = width;
        run.height = height;
        layout.runs.push_back(run);
        x += width;
        rowHeight = std::max(rowHeight, height);
        layout.width = std::max(layout.width, x);
    }

    void Picture(const HelpPiece& piece)
    {
        // A picture goes where the pen stands without a check against wrapWidth, so the layout can
        // become wider than asked.
        const HelpPictureSize size =
            metrics.picture(page.substr(piece.targetStart, piece.targetEnd - piece.targetStart));
        HelpRun run;
        run.kind = HelpRun::Picture;
        run.picture = size.picture;
        run.start = piece.start;
        run.end = piece.end;
        run.owner = piece.start;
        run.targetStart = piece.targetStart;
        run.targetEnd = piece.targetEnd;
        Place(run, size.width, size.height);
        lineEmpty = false;
    }

    // Word by word, each word with the blanks before it; a word that does not fit starts a row
    // without its first blank. Words of one piece on one row become one run.
    void Words(const HelpPiece& piece)
    {
        const HelpRun::Kind kind = piece.kind == HelpPiece::Link ? HelpRun::Link : HelpRun::Text;
        size_t at = piece.start;
        while (at < piece.end) {
            size_t wordEnd = at;
            while (wordEnd < piece.end && page[wordEnd] == ' ')
                ++wordEnd;
            while (wordEnd < piece.end && page[wordEnd] != ' ')
                ++wordEnd;
            float width = Measure(at, wordEnd);
            // With characters 10 wide and a wrapWidth of 50, "one two" puts "one" at 0 to 30; "
            // two" would end at 70, so a new row starts and "two" is measured again without its
            // blank. The test runs once per word, so a word wider than a whole row is placed and
            // sticks out.
            if (!lineEmpty && x + width > wrapWidth) {
                EndRow();
                if (page[at] == ' ') {
                    ++at;
                    width = Measure(at, wordEnd);
                }
            }
            lineEmpty = false;
            HelpRun* last = layout.runs.empty() ? nullptr : &layout.runs.back();
            // The owner keeps two neighbouring links apart, and the y test keeps a run from
            // spanning two rows. Comparing floats for equality works because a row's runs copy the
            // same y.
            if (last && last->kind == kind && last->owner == piece.start && last->y == y && last->end == at) {
                last->end = wordEnd;
                last->width += width;
                x += width;
                layout.width = std::max(layout.width, x);
            } else {
                HelpRun run;
                run.kind = kind;
                run.start = at;
                run.end = wordEnd;
                run.owner = piece.start;
                run.targetStart = piece.targetStart;
                run.targetEnd = piece.targetEnd;
                Place(run, width, metrics.lineHeight[level]);
            }
            at = wordEnd;
        }
    }

    float Measure(size_t from, size_t to) const
    {
        return metrics.textWidth(level, page.data() + from, page.data() + to);
    }

    const std::string& page;
    const HelpMetrics& metrics;
    const float wrapWidth;
    uint8_t level = 0;
    float x = 0, y = 0, rowStart = 0, rowHeight = 0;
    bool lineEmpty = true;
};

} // namespace

size_t HelpPageLayout::FirstRunBelow(float top) const
{
    // Finds the first run that starts below top, then goes back to the start of the row before it.
    // With rows at 0, 20 and 40, a top of 30 gives the first run of the row at 20.
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), top, [](float value, const HelpRun& run) { return value < run.y; });
    size_t first = size_t(after - runs.begin());
    // The row that starts above the top may still reach into view.
    if (first > 0) {
        const float rowY = runs[first - 1].y;
        while (first > 0 && runs[first - 1].y == rowY)
            --first;
    }
    return first;
}

size_t HelpPageLayout::RunAt(size_t offset) const
{
    // The first run ending after the offset is taken, so an offset in a gap, such as a link's
    // target or a blank dropped at a wrap, leads to the next text or link run.
    auto at = std::upper_bound(runs.begin(), runs.end(), offset,
                               [](size_t value, const HelpRun& run) { return value < run.end; });
    while (at != runs.end() && at->kind != HelpRun::Text && at->kind != HelpRun::Link)
        ++at;
    return size_t(at - runs.begin());
}

HelpPageLayout layoutHelpPage(const std::string& page, const HelpMetrics& metrics, float wrapWidth)
{
    HelpLayouter layouter(page, metrics, wrapWidth);
    size_t lineStart = 0;
    // lineStart is advanced in step with the parser's own splitting at line feeds, since a
    // HelpLine does not carry its offset.
    for (const HelpLine& line : parseHelpPage(page)) {
        layouter.Line(line, lineStart);
        const size_t lineEnd = page.find('\n', lineStart);
        lineStart = lineEnd == std::string::npos ? page.size() : lineEnd + 1;
    }
    // The explicit move is needed: a member of a local object would otherwise be copied on return.
    return std::move(layouter.layout);
}
