/*
 * Scrolls text by keeping two strings: the window, which is drawn, and the lookahead, which is the
 * window plus the next character with a width. Update advances the position, drops characters at
 * the left edge, then copies the lookahead over the window once the next character fits whole at
 * the right. The position is the distance from the band's right edge back to the window's start,
 * so Draw needs no other offset. Once the lookahead has no width left, Update restarts the text.
 */
#include "TextTicker.h"

#include "platform/cp_app.h"
#include "text/fonts/AFont.h"

#include "core/utf8Text.h"

namespace {

// The byte length of the code point at `at` as the fonts decode it; 0 at the end.
size_t codePointBytes(const std::string& text, size_t at)
{
    if (at >= text.size())
        return 0;
    const char* p = text.c_str() + at;
    decodeUtf8(p, text.c_str() + text.size());
    return size_t(p - (text.c_str() + at));
}

} // namespace

void TextTicker::Reset()
{
    font = nullptr;
    width = speed = 0;
    text.clear();
    virtualCoordinates = 0;
    window.clear();
    windowWidth = 0;
    windowEnd = 0;
    colorCode = kNoColorCode;
    position = slack = 0;
    lookahead.clear();
    lookaheadWidth = 0;
    lookaheadEnd = 0;
    nextWidth = 0;
    paused = false;
}

void TextTicker::Setup(AFont* tickerFont, const char* newText, int virtualMode, double bandWidth, double newSpeed)
{
    font = tickerFont;
    width = bandWidth;
    speed = newSpeed;
    text = newText ? newText : "";
    virtualCoordinates = virtualMode;
    Restart();
}

void TextTicker::SetText(const char* newText)
{
    text = newText ? newText : "";
    Restart();
}

void TextTicker::Restart()
{
    window.clear();
    lookahead.clear();
    windowWidth = lookaheadWidth = 0;
    windowEnd = lookaheadEnd = 0;
    colorCode = kNoColorCode;
    position = slack = 0;
    // The ends and widths must be zero before this call, since the lookahead is built from the
    // window's state.
    fill();
    paused = false;
}

double TextTicker::measure(const std::string& s) const
{
    return font ? font->StringWidth(s.c_str()) : 0;
}

void TextTicker::fill()
{
    lookahead = window;
    lookaheadWidth = windowWidth;
    lookaheadEnd = windowEnd;
    // The font's switch at this moment decides whether '^' starts an escape.
    const bool colorCodes = font && font->GetColorCodes();
    while (lookaheadEnd < text.size() && !(lookaheadWidth > windowWidth)) {
        const size_t n = codePointBytes(text, lookaheadEnd);
        const bool escape = colorCodes && text[lookaheadEnd] == '^';
        lookahead.append(text, lookaheadEnd, n);
        lookaheadEnd += n;
        // An escape adds no width, so the loop goes on to the next character: window "ab" followed
        // by "^1c" gives the lookahead "ab^1c".
        if (escape) {
            const size_t code = codePointBytes(text, lookaheadEnd);
            lookahead.append(text, lookaheadEnd, code);
            lookaheadEnd += code;
        } else {
            lookaheadWidth = measure(lookahead);
        }
    }
    nextWidth = lookaheadWidth - windowWidth;
}

int TextTicker::removeFirst(std::string& s) const
{
    const size_t n = codePointBytes(s, 0);
    if (n == 0)
        return -1;
    const bool escape = font && font->GetColorCodes() && s[0] == '^';
    s.erase(0, n);
    if (!escape)
        return -1;
    // The code as the font selects it when it draws the escape, not the first byte of its form.
    const size_t code = codePointBytes(s, 0);
    const int value = code > 0 ? font->ColorCodeOf(s.c_str()) : -1;
    s.erase(0, code);
    return value;
}

void TextTicker::dropFirst()
{
    const int code = removeFirst(window);
    if (code >= 0)
        colorCode = code;
    const double narrower = measure(window);
    // Subtracting the dropped width keeps the remaining text still on screen: at position 101 in a
    // band of 100, dropping a character 8 wide gives 93, and the next one stays at x + 7.
    position -= windowWidth - narrower;
    windowWidth = narrower;
    removeFirst(lookahead);
    lookaheadWidth = measure(lookahead);
}

void TextTicker::Update(double dt)
{
    cp_assertGameThread("TextTicker::Update");
    if (paused)
        return;
    position += speed * dt;
    // The free room at the right edge. Dropping lowers position and windowWidth by the same
    // amount, so the value still holds after the loop below.
    slack = position - windowWidth;
    while (position > width && lookaheadWidth > 0)
        dropFirst();
    // With an empty window, a next width of 8 and a position of 12, the character enters and
    // leaves a slack of 4. At the end of the text both widths are equal and the loop stops.
    while (slack >= nextWidth && lookaheadWidth > windowWidth) {
        slack -= nextWidth;
        window = lookahead;
        windowWidth = lookaheadWidth;
        windowEnd = lookaheadEnd;
        fill();
    }
    // Everything has scrolled through: start again from the first character.
    if (lookaheadWidth <= 0)
        Restart();
}

void TextTicker::Draw(double x, double y)
{
    cp_assertGameThread("TextTicker::Draw");
    if (!font)
        return;
    font->ResetDrawState();
    font->SetColorCodes(true);
    font->SetJustification(0);
    font->SetVirtualCoordinates(virtualCoordinates);
    font->SetTransform(0, 1, 1, 1);
    font->SetCharacterSpacing(0);
    // The escape that set this colour has left the window, so the colour is selected before
    // drawing; escapes still in the window take over from there.
    if (colorCode != kNoColorCode)
        font->SelectColorCode(colorCode);
    font->Draw(int(x + width - position), int(y), window.c_str());
}
