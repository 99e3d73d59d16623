/*
 * Keeps the editing state of one text shown by an EzText block: caret, focus, blink, password mask
 * and the events that report changes. Input arrives in two steps: HandleInput decides whether an
 * event belongs to the field and queues it, and Update later processes the queue and compares
 * caret, focus and text with the values last reported. Layout chooses what the block shows,
 * BuildGeometry places it, and Draw adds the caret. Layout has to come before BuildGeometry,
 * because each records its own part of lastLayout and queued events wait until both parts are
 * current. Caret positions count code points of block.text, while the boxes they index belong to
 * the shown text.
 */
#include "EzTextEdit.h"

#include "passwordFields.h"

#include "core/utf8Text.h"
#include "core/workShare.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/vector/vprimitives.h"
#include "platform/cp_app.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The byte offset of every code point of the text, and the text's length after them.
std::vector<size_t> codePointOffsets(const std::string& text)
{
    // The closing entry makes offsets[i + 1] valid for the last character, so callers get a
    // character's byte length by subtraction and the character count as size minus one. "aé" gives
    // {0, 1, 3}, two characters; an empty text gives {0}, none.
    std::vector<size_t> offsets;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        offsets.push_back(size_t(p - text.data()));
        // Called only to move p past one code point; the decoded value is dropped.
        decodeUtf8(p, end);
    }
    offsets.push_back(text.size());
    return offsets;
}

// One element per character, so that find and indexing work on characters rather than on UTF-8
// bytes.
std::u32string codePoints(const std::string& text)
{
    std::u32string out;
    forEachCodePoint(text.c_str(), [&](uint32_t c) { out.push_back(c); });
    return out;
}

} // namespace

// The placement and tint reach the block only in BuildGeometry, so the block's own change check
// cannot see new values before then; this comparison does. maskTimerRunning is among the inputs
// because its end changes the shown mask although no text or parameter changed.
bool EzTextEdit::LayoutInputs::operator==(const LayoutInputs& o) const
{
    return x == o.x && y == o.y && width == o.width && height == o.height && tint == o.tint &&
           placeholderColor == o.placeholderColor && echoMode == o.echoMode &&
           passwordCharacter == o.passwordCharacter && placeholderText == o.placeholderText &&
           maskTimerRunning == o.maskTimerRunning;
}

EzTextEdit::EzTextEdit()
{
    Reset();
    // The predicate is handed this object's address and reads focus and echoMode when it is asked,
    // so changing either needs no new registration. The address must leave the registry before the
    // object dies, which the destructor does first.
    addPasswordField(this, [](const void* field) {
        const auto* e = static_cast<const EzTextEdit*>(field);
        return e->focus && e->echoMode == password;
    });
}

EzTextEdit::~EzTextEdit()
{
    removePasswordField(this);
    block.Free();
}

// Leaves the field empty rather than at its defaults, which Init sets with setDefaults. Callbacks,
// queued events and focus go too, so an owner has to attach its callbacks after Init or Copy, both
// of which start here.
void EzTextEdit::Reset()
{
    block.Reset();
    activeFocusOnPressFlag = false;
    blinkTime = 0;
    blinkEasing = 0;
    blinkAmplitude = blinkOvershoot = blinkPeriod = 0;
    blinkBezierCurve.clear();
    cursorColor = Color();
    cursorPosition = 0;
    cursorVisibleFlag = false;
    echoMode = normal;
    ensureVisibleAutoScrollFlag = false;
    ensureVisibleMargins = ensureVisibleXOffset = ensureVisibleYOffset = 0;
    enterAcceptsFlag = false;
    inputMask.clear();
    insertModeFlag = interactiveFlag = false;
    length = lineCount = 0;
    loseFocusOnEnterFlag = loseFocusOnEscapeFlag = false;
    maximumLength = 0;
    multilineFlag = false;
    passwordCharacter.clear();
    passwordMaskDelayTime = 0;
    placeholderText.clear();
    placeholderColor = Color();
    readOnlyFlag = tabInputFlag = tabSpacesFlag = false;
    tabSpacesCount = 0;
    x = y = width = height = 0;
    tint = Color();
    naturalWidth = naturalHeight = 0;
    focus = false;
    reportedCaret = 0;
    caretPointPosition = -1;
    reportedFocus = false;
    reportedText.clear();
    editingFinished = false;
    maskTimerRunning = false;
    maskTimerElapsed = 0;
    allowed.clear();
    allowedFrom.clear();
    queue.clear();
    blinkValue = 1;
    blinkTween.Release();
    for (auto& callback : callbacks)
        callback = nullptr;
    // Makes NeedsLayout true, so no event is processed until a BuildGeometry has run.
    laidOut = false;
    lastLayout = {};
}

// Takes over the settings, the text and the caret position, but not callbacks, focus or queued
// events. Since Reset empties this object before anything is read, other must be a different
// object.
void EzTextEdit::Copy(const EzTextEdit& other)
{
    Reset();
    block = other.block;
    activeFocusOnPressFlag = other.activeFocusOnPressFlag;
    blinkTime = other.blinkTime;
    blinkEasing = other.blinkEasing;
    blinkAmplitude = other.blinkAmplitude;
    blinkOvershoot = other.blinkOvershoot;
    blinkPeriod = other.blinkPeriod;
    blinkBezierCurve = other.blinkBezierCurve;
    cursorColor = other.cursorColor;
    cursorPosition = other.cursorPosition;
    echoMode = other.echoMode;
    ensureVisibleAutoScrollFlag = other.ensureVisibleAutoScrollFlag;
    ensureVisibleMargins = other.ensureVisibleMargins;
    enterAcceptsFlag = other.enterAcceptsFlag;
    inputMask = other.inputMask;
    insertModeFlag = other.insertModeFlag;
    interactiveFlag = other.interactiveFlag;
    loseFocusOnEnterFlag = other.loseFocusOnEnterFlag;
    loseFocusOnEscapeFlag = other.loseFocusOnEscapeFlag;
    maximumLength = other.maximumLength;
    multilineFlag = other.multilineFlag;
    passwordCharacter = other.passwordCharacter;
    passwordMaskDelayTime = other.passwordMaskDelayTime;
    placeholderText = other.placeholderText;
    placeholderColor = other.placeholderColor;
    readOnlyFlag = other.readOnlyFlag;
    tabInputFlag = other.tabInputFlag;
    tabSpacesFlag = other.tabSpacesFlag;
    tabSpacesCount = other.tabSpacesCount;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    tint = other.tint;
    naturalWidth = other.naturalWidth;
    naturalHeight = other.naturalHeight;
    // The tween writes to the blinkValue of the object that started it, so a copy starts its own
    // instead of taking over the other's.
    RestartBlink();
}

bool EzTextEdit::Init(SpriteSheet* designSheet, VGrafx* vectorContext, FontCache* fontCache, SpriteSheet* glyphSheet,
                      const Translator* translator, bool setDefaults, double newX, double newY, double newWidth,
                      double newHeight)
{
    Reset();
    if (!designSheet || !vectorContext || !fontCache || !glyphSheet)
        return false;
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    tint = {1, 1, 1, 1};
    // The result needs no check: the block refuses only the missing contexts already ruled out
    // above.
    block.Init(designSheet, vectorContext, fontCache, glyphSheet, translator, setDefaults, newX, newY, newWidth,
               newHeight);
    if (setDefaults) {
        activeFocusOnPressFlag = true;
        blinkTime = 0.33;
        blinkEasing = TWEEN_INOUTQUAD;
        blinkAmplitude = blinkOvershoot = blinkPeriod = TWEEN_DEFAULT_PARAMETER;
        cursorColor = {1, 1, 0, 1};
        ensureVisibleAutoScrollFlag = true;
        insertModeFlag = interactiveFlag = true;
        maximumLength = 32767;
        multilineFlag = true;
        passwordCharacter = "*";
        passwordMaskDelayTime = 0.5;
        placeholderText = "enter text";
        placeholderColor = {170 / 255.0, 170 / 255.0, 170 / 255.0, 170 / 255.0};
        tabSpacesFlag = true;
        tabSpacesCount = 4;
    }
    RestartBlink();
    // The starting state becomes the reported one, so the first Update does not announce the
    // initial text, focus or caret as changes.
    reportedText = block.text;
    reportedFocus = focus;
    reportedCaret = 0;
    caretPointPosition = -1;
    editingFinished = false;
    maskTimerRunning = false;
    maskTimerElapsed = 0;
    return true;
}

bool EzTextEdit::SetFont(bool ok, const char* defaultFontName, const char* fontDirectory,
                         const char* fallbackFontPath, std::string* errors)
{
    if (!ok)
        return false;
    block.SetFont(true, defaultFontName, fontDirectory, fallbackFontPath, errors);
    return true;
}

void EzTextEdit::Fire(Event event)
{
    // A copy: the callback may replace itself.
    if (std::function<void()> callback = callbacks[event])
        callback();
}

// Process calls this after a handled key even when the caret stayed where it was. The position is
// recorded after the callback, so a caret moved by the callback itself is not reported once more
// by Update.
void EzTextEdit::ReportCaret()
{
    Fire(ON_ALWAYS);
    reportedCaret = cursorPosition;
}

// Typing and moving restart the blink at full visibility, so the caret does not vanish while it is
// being used.
void EzTextEdit::RestartBlink()
{
    blinkValue = 1;
    blinkTween.Release();
    // With a blinkTime of zero or less no tween runs and the caret stays solid at 1. The easing is
    // clamped before the cast to the enumeration: 50 becomes 41 and -1 becomes 0.
    if (blinkTime > 0)
        blinkTween.Start(&blinkValue, 0, blinkTime, TWEEN_TYPE(std::clamp(blinkEasing, 0, 41)), true, true,
                         blinkAmplitude, blinkOvershoot, blinkPeriod, blinkBezierCurve);
}

// Decodes the whole text on each call and counts block.text, not the mask or placeholder on show.
int EzTextEdit::CharacterCount() const
{
    return int(codePointOffsets(block.text).size()) - 1;
}

// The count itself is a valid position, the one after the last character: "abc" allows 0 to 3.
void EzTextEdit::ClampCaret()
{
    cursorPosition = std::clamp(cursorPosition, 0, CharacterCount());
}

int EzTextEdit::LaidOutCount() const
{
    return int(block.GetCharBoxes().size());
}

// The values are matched to the fields of LayoutInputs by position, so a new input has to be added
// in the same place in both, and in operator== as well.
EzTextEdit::LayoutInputs EzTextEdit::CurrentLayoutInputs() const
{
    return {x, y, width, height, tint, placeholderColor, echoMode, passwordCharacter, placeholderText, maskTimerRunning};
}

void EzTextEdit::Update(const Matrix4& screenToObject, double dt)
{
    cp_assertGameThread("EzTextEdit::Update");
    if (inputMask != allowedFrom) {
        allowed = codePoints(inputMask);
        allowedFrom = inputMask;
    }
    // Ends the time in which the character just typed stays readable in a password. With a delay
    // of 0.5 and steps of 0.2 it ends in the third update, at 0.6. Clearing the flag changes the
    // layout inputs, so queued events then wait for a new layout.
    if (maskTimerRunning) {
        maskTimerElapsed += dt;
        if (maskTimerElapsed >= passwordMaskDelayTime) {
            maskTimerRunning = false;
            maskTimerElapsed = 0;
        }
    }
    // Each event acts on a current layout: one that changed what is shown waits for the next.
    while (!queue.empty() && !NeedsLayout()) {
        // Copied and removed before it is processed, so that a callback which changes the queue
        // cannot disturb the event in hand. If "a" and "b" are queued together, "a" changes the
        // text and "b" stays until Layout and BuildGeometry have run.
        const CP_EVENT event = queue.front();
        queue.pop_front();
        Process(event, screenToObject);
    }
    blinkTween.Update(dt);
    if (cursorPosition != reportedCaret)
        ReportCaret();
    if (focus != reportedFocus) {
        // Recorded before the callbacks, so that a callback which changes the focus again is
        // noticed by the next Update.
        reportedFocus = focus;
        if (focus) {
            Fire(ON_FOCUS_IN);
        } else {
            // Losing the focus ends the editing as well. An accepted Enter that also gives up the
            // focus raises the same flag twice, yet the event below fires once.
            editingFinished = true;
            Fire(ON_FOCUS_OUT);
        }
    }
    if (editingFinished) {
        // Cleared before firing, so a callback can request another report for the next Update.
        editingFinished = false;
        Fire(ON_EDITING_FINISHED);
    }
    // Catches changes that did not come from input, such as a text written by the owner or cut by
    // Layout. Typed edits were already recorded in ReportTextEdit and are not announced again
    // here.
    if (block.text != reportedText) {
        reportedText = block.text;
        Fire(ON_TEXT_CHANGED);
    }
    if (ensureVisibleAutoScrollFlag)
        EnsureVisible(cursorPosition);
}

void EzTextEdit::Process(const CP_EVENT& event, const Matrix4& screenToObject)
{
    if (event.type == CP_EVENT_CHAR) {
        InputGlyph(cp_eventChar(event));
        RestartBlink();
        return;
    }
    if (event.type == CP_EVENT_BUTTONDOWN) {
        Matrix4::Point p = {double(uint16_t(event.x)), double(uint16_t(event.y))};
        // The event may have waited in the queue while the box or the matrix changed, so the
        // inside test made when it was queued is repeated with the current ones.
        screenToObject.TransformPoint(p);
        if (!IsInside(p.x, p.y))
            return;
        // The character boxes are relative to the field's box, so its origin is taken off first.
        PlaceCaretAt(p.x - x, p.y - y);
        ReportCaret();
        RestartBlink();
        return;
    }
    const std::vector<int>& lineOf = block.GetCharLine();
    auto currentLine = [&] {
        return cursorPosition >= 0 && size_t(cursorPosition) < lineOf.size() ? lineOf[size_t(cursorPosition)] : 0;
    };
    switch (event.code) {
    case 8:
        if (!readOnlyFlag) {
            ClampCaret();
            // Taken before the removal, which pulls a caret at the end back by itself.
            const int before = cursorPosition - 1;
            // In "abc" with the caret at 3, before is 2; the removal leaves "ab" and already
            // clamps the caret to 2. Assigning before keeps it at 2, where a decrement would put
            // it at 1.
            if (before >= 0) {
                RemoveTextBlock(before, before);
                cursorPosition = before;
            }
        }
        ReportCaret();
        ReportTextEdit();
        RestartBlink();
        break;
    case 127:
        // The caret stays in place because the following character moves into its position; at the
        // end of the text there is nothing to remove.
        if (!readOnlyFlag && cursorPosition < CharacterCount())
            RemoveTextBlock(cursorPosition, cursorPosition);
        ReportCaret();
        ReportTextEdit();
        RestartBlink();
        break;
    case 9:
        if (tabInputFlag) {
            Tab();
            RestartBlink();
        }
        break;
    // With either of the modifier bits 0x18 set, Enter does not accept, so a multiline field can
    // still take a line break while enterAcceptsFlag is on.
    case 10: Enter((event.mods & 0x18) == 0); break;
    case 19:
    case 20: {
        const auto& first = block.GetLineFirstChar();
        const auto& last = block.GetLineLastChar();
        const int line = currentLine();
        if (size_t(line) < first.size() && size_t(line) < last.size())
            cursorPosition = event.code == 19 ? last[size_t(line)] : first[size_t(line)];
        // The line tables describe the shown text, and a mask or placeholder may have positions
        // past the end of the real one.
        ClampCaret();
        ReportCaret();
        break;
    }
    case 21:
    case 23:
        cursorPosition += event.code == 21 ? -1 : 1;
        ClampCaret();
        ReportCaret();
        RestartBlink();
        break;
    case 22:
    case 24:
        MoveToLine(event.code == 22 ? -1 : 1);
        ReportCaret();
        RestartBlink();
        break;
    case 25: insertModeFlag = !insertModeFlag; break;
    case 27:
        if (loseFocusOnEscapeFlag)
            focus = false;
        ReportCaret();
        break;
    case 28:
    case 29: {
        // One step more than the lines that fit, rounded up: a height of 100 with a pitch of 30
        // gives 4 + 1 = 5. Without a font or a positive pitch it is a single line. Overshooting
        // does no harm, as MoveToLine stops at the first and last line.
        const double pitch = block.GetFont() ? block.LineHeight() : 0;
        const int lines = pitch > 0 ? int(std::ceil(height / pitch)) + 1 : 1;
        for (int i = 0; i < lines; ++i)
            MoveToLine(event.code == 28 ? 1 : -1);
        ReportCaret();
        break;
    }
    default: break;
    }
}

namespace {

// How far a point lies from a laid-out position: its distance to the position's box, each
// box at least 2 wide and high around its centre, so the zero-width end of a line can be hit.
double distanceToBox(const Matrix4::Rect& r, double px, double py)
{
    // The minimum size extends right and down from x1 and y1. A box with x1 = x2 = 10 is treated
    // as 10 to 14, so px 13 gives dx 0 and px 17 gives dx 3.
    const double hx = std::max((r.x2 - r.x1) / 2, 2.0);
    const double hy = std::max((r.y2 - r.y1) / 2, 2.0);
    const double dx = std::max(std::abs(px - (r.x1 + hx)) - hx, 0.0);
    const double dy = std::max(std::abs(py - (r.y1 + hy)) - hy, 0.0);
    // The squared distance is enough, because callers only compare results with each other.
    return dx * dx + dy * dy;
}

} // namespace

// Searches the positions first to last, both included, where a last of -1 means the final box.
// Limits out of range are clamped, and 0 is the answer when nothing is laid out.
int EzTextEdit::PositionNearest(int first, int last, double px, double py) const
{
    const auto& boxes = block.GetCharBoxes();
    const int count = int(boxes.size());
    if (count < 1)
        return 0;
    const int a = std::clamp(first, 0, count - 1);
    const int b = last == -1 ? count - 1 : std::clamp(last, 0, count - 1);
    if (a >= b)
        return a;
    int nearest = a;
    double best = std::numeric_limits<double>::infinity();
    for (int i = a; i <= b; ++i) {
        const double distance = distanceToBox(boxes[size_t(i)], px, py);
        // The strict comparison lets the earlier position win a tie, for instance where two
        // widened boxes overlap.
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

void EzTextEdit::PlaceCaretAt(double px, double py)
{
    const auto& boxes = block.GetCharBoxes();
    const auto& first = block.GetLineFirstChar();
    const auto& last = block.GetLineLastChar();
    // The line first, by height alone for a press inside the box, then the position on it:
    // so a press right of a short line's end lands at that end, not on the next line.
    size_t line = 0;
    if (first.size() >= 2 && last.size() == first.size()) {
        const double hx = std::max(width / 2, 2.0);
        const double dx = std::max(std::abs(px - hx) - hx, 0.0);
        double best = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < first.size(); ++i) {
            if (size_t(first[i]) >= boxes.size())
                break;
            // The box of a line's first character stands for the height of the whole line.
            const Matrix4::Rect& r = boxes[size_t(first[i])];
            const double hy = std::max((r.y2 - r.y1) / 2, 2.0);
            const double dy = std::max(std::abs(py - (r.y1 + hy)) - hy, 0.0);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                line = i;
            }
        }
    }
    // Without usable line tables all positions are searched. The result refers to the shown text
    // and is then limited to the real one: with a two-character mask "abc" shows six characters,
    // and a press at their end gives 6, which becomes 3. Over a placeholder it becomes 0.
    cursorPosition = line < first.size() && line < last.size() ? PositionNearest(first[line], last[line], px, py)
                                                               : PositionNearest(0, -1, px, py);
    // A shown text that is not the text (a password mask of several characters each) has
    // positions beyond the text's end.
    cursorPosition = block.text.empty() ? 0 : std::min(cursorPosition, CharacterCount());
}

void EzTextEdit::MoveToLine(int lineDelta)
{
    const auto& boxes = block.GetCharBoxes();
    const auto& lineOf = block.GetCharLine();
    const auto& first = block.GetLineFirstChar();
    const auto& last = block.GetLineLastChar();
    const int count = int(std::min(boxes.size(), lineOf.size()));
    if (count < 1 || first.empty() || last.size() != first.size())
        return;
    const int at = std::clamp(cursorPosition, 0, count - 1);
    // The column is remembered across vertical moves, so passing a short line does not lose it.
    if (caretPointPosition != cursorPosition) {
        const Matrix4::Rect& r = boxes[size_t(at)];
        caretPointX = r.x1 + std::max((r.x2 - r.x1) / 2, 2.0);
        caretPointY = r.y1 + std::max((r.y2 - r.y1) / 2, 2.0);
    }
    // The first and last lines move along themselves.
    const int line = std::clamp(lineOf[size_t(at)] + lineDelta, 0, int(first.size()) - 1);
    cursorPosition = PositionNearest(first[size_t(line)], last[size_t(line)], caretPointX, caretPointY);
    ClampCaret();
    // Stored after the clamp, so that the next vertical move finds both positions equal and keeps
    // caretPointX. Going from x 200 through an empty line to a long one therefore lands near x 200
    // again, while a caret moved elsewhere in between gets a new column.
    caretPointPosition = cursorPosition;
}

std::string EzTextEdit::PasswordMask() const
{
    // The mask repeats the password character for each character of the text, both as long as a
    // text may be: it is cut where the block would cut what it shows, and at the longest text,
    // before it is built.
    const auto lettersOf = [](const std::string& text) {
        // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
        // code point: "é" has two bytes and counts once.
        return size_t(std::count_if(text.begin(), text.end(),
                                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    const size_t maskLetters = lettersOf(passwordCharacter);
    std::string mask;
    size_t letters = 0;
    const std::u32string characters = codePoints(block.text);
    // The loop can also end early when workGoesOn says no; the mask is then shorter than the text.
    for (size_t i = 0; i < characters.size() && workGoesOn(); ++i) {
        const char32_t c = characters[i];
        // Line breaks stay, so the mask keeps the line structure of the text. While the timer
        // runs, the character just before the caret, normally the one just typed, is shown as
        // well.
        const bool shown =
            c == '\n' || c == char32_t(EzText::kEndOfText) || (maskTimerRunning && int(i) == cursorPosition - 1);
        std::string piece;
        if (shown)
            appendUtf8(piece, c);
        const std::string& added = shown ? piece : passwordCharacter;
        letters += shown ? 1 : maskLetters;
        // Tested before appending, so a repeated password string is never cut in the middle. With
        // a limit of 5 letters and a two-letter string the mask stops at 4.
        if (letters > block.letterLimit || mask.size() + added.size() > kMaxMaskBytes)
            break;
        mask += added;
    }
    return mask;
}

bool EzTextEdit::NeedsLayout() const
{
    return !laidOut || block.HasChanged() || !(CurrentLayoutInputs() == lastLayout);
}

bool EzTextEdit::Layout(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                        std::string* errors)
{
    // The length limit is applied before the shown text is chosen, so a text set by the owner is
    // cut here too.
    if (!block.text.empty())
        TruncateText(maximumLength);
    // An empty text shows the placeholder in password mode as well. The block draws its override
    // text in place of the text, which is why the last branch clears it to show the text itself.
    if (block.text.empty()) {
        block.overrideText = placeholderText;
        block.overrideColor = placeholderColor;
    } else if (echoMode == password) {
        block.overrideText = PasswordMask();
        block.overrideColor = block.color;
    } else {
        block.overrideText.clear();
        block.overrideColor = Color();
    }
    const bool changed = block.Refresh(defaultFontName, fontDirectory, fallbackFontPath, errors);
    naturalWidth = block.naturalWidth;
    naturalHeight = block.naturalHeight;
    const LayoutInputs current = CurrentLayoutInputs();
    // Only the inputs used here are recorded. Position, size and tint are left to BuildGeometry,
    // so a field that was laid out but not yet built still counts as needing layout.
    lastLayout.echoMode = current.echoMode;
    lastLayout.passwordCharacter = current.passwordCharacter;
    lastLayout.placeholderText = current.placeholderText;
    lastLayout.placeholderColor = current.placeholderColor;
    lastLayout.maskTimerRunning = current.maskTimerRunning;
    return changed;
}

// Expects the result of this round's Layout as changed, which tells the block whether the measured
// text differs.
void EzTextEdit::BuildGeometry(bool changed, const Matrix4& objectToScreen)
{
    block.x = x;
    block.y = y;
    block.width = width;
    block.height = height;
    block.tint = tint;
    block.UpdateGeometry(changed, objectToScreen);
    lastLayout.x = x;
    lastLayout.y = y;
    lastLayout.width = width;
    lastLayout.height = height;
    lastLayout.tint = tint;
    laidOut = true;
    // The closing end-of-text character has a box of its own and is not counted: "abc" has four
    // boxes and length 3. It is the shown text that is counted, so a placeholder or mask gives its
    // own length.
    length = std::max(LaidOutCount() - 1, 0);
    lineCount = int32_t(block.GetLineFirstChar().size());
}

void EzTextEdit::Draw(Image* lineBrush, const Matrix4& objectToScreen, double lineWidth)
{
    cp_assertGameThread("EzTextEdit::Draw");
    const auto& boxes = block.GetCharBoxes();
    if (!focus || boxes.empty()) {
        block.Draw();
        return;
    }
    // The clamp keeps the caret drawable when fewer positions are laid out than the text has, as
    // after a cut at the block's letter limit.
    const Matrix4::Rect& box = boxes[size_t(std::clamp(cursorPosition, 0, int(boxes.size()) - 1))];
    Matrix4::Point corners[4] = {{box.x1 + x, box.y1 + y}, {box.x2 + x, box.y1 + y}, {box.x2 + x, box.y2 + y},
                                 {box.x1 + x, box.y2 + y}};
    // Each corner is transformed by itself, so the caret follows a rotated or skewed field.
    for (Matrix4::Point& p : corners)
        objectToScreen.TransformPoint(p);
    const double cr = cursorColor.r * tint.r, cg = cursorColor.g * tint.g, cb = cursorColor.b * tint.b,
                 ca = cursorColor.a * tint.a * blinkValue;
    auto drawCaret = [&] {
        const int blend = cp_3d_getBlendMode();
        cp_3d_setBlendMode(1);
        // In overwrite mode the caret fills the character's box with two triangles. A box without
        // width would leave nothing to fill, so the line is drawn there instead.
        if (insertModeFlag || box.x2 <= box.x1) {
            drawBrushLine(lineBrush, lineWidth, corners[0].x, corners[0].y, corners[3].x, corners[3].y, cr, cg, cb,
                          ca);
        } else {
            const Triangle2d triangles[2] = {
                {{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y}, {corners[2].x, corners[2].y}},
                {{corners[0].x, corners[0].y}, {corners[2].x, corners[2].y}, {corners[3].x, corners[3].y}}};
            drawTriangleList(triangles, 2, false, cr, cg, cb, ca);
        }
        cp_3d_setBlendMode(blend);
    };
    // The line caret goes over the text, but the filled one goes beneath it so that the covered
    // character stays readable.
    if (insertModeFlag) {
        block.Draw();
        drawCaret();
    } else {
        drawCaret();
        block.Draw();
    }
}

bool EzTextEdit::HandleInput(const CP_EVENT& event, const Matrix4& screenToObject, bool press)
{
    if (!interactiveFlag)
        return false;
    const bool buttonOne = event.type == CP_EVENT_BUTTONDOWN && (event.mods & 1) != 0;
    auto pressInside = [&] {
        Matrix4::Point p = {double(uint16_t(event.x)), double(uint16_t(event.y))};
        screenToObject.TransformPoint(p);
        return press && IsInside(p.x, p.y);
    };
    // The press that gives the focus also places the caret, so it is queued like any other.
    if (!focus && buttonOne && activeFocusOnPressFlag && pressInside())
        focus = true;
    if (!focus)
        return false;
    bool take = false;
    if (event.type == CP_EVENT_KEYDOWN) {
        const int code = event.code;
        // These codes have to match the cases in Process: a code added in one place only is either
        // taken without effect or not delivered.
        take = code == 8 || code == 9 || code == 10 || (code >= 19 && code <= 25) || code == 27 || code == 28 ||
               code == 29 || code == 127;
    } else if (event.type == CP_EVENT_CHAR) {
        take = cp_isTypedChar(event);
    } else if (buttonOne) {
        take = pressInside();
    }
    // Nothing is edited here. The change happens in Update, once the layout is current, and the
    // answer tells the caller whether the field took the event.
    if (take)
        queue.push_back(event);
    return take;
}

void EzTextEdit::EnsureVisible(int index)
{
    const auto& boxes = block.GetCharBoxes();
    if (boxes.empty())
        return;
    const Matrix4::Rect& box = boxes[size_t(std::clamp(index, 0, int(boxes.size()) - 1))];
    // The boxes already carry the current offsets.
    double dx = 0, dy = 0;
    const double m = ensureVisibleMargins;
    // With width 100, margin 5 and a box ending at 120, dx is 100 - 125 = -25 and the text moves
    // left. The left edge is tested first, so it wins when the box and its margins do not fit;
    // height works the same way.
    if (box.x1 - m < 0)
        dx = m - box.x1;
    else if (box.x2 + m > width)
        dx = width - (box.x2 + m);
    if (box.y1 - m < 0)
        dy = m - box.y1;
    else if (box.y2 + m > height)
        dy = height - (box.y2 + m);
    if (dx == 0 && dy == 0)
        return;
    // The correction is added to the offset because the boxes already include it. They change only
    // when the block is built again, so a second call before that would add the same correction
    // twice.
    ensureVisibleXOffset += dx;
    ensureVisibleYOffset += dy;
    block.textOffsetX = ensureVisibleXOffset;
    block.textOffsetY = ensureVisibleYOffset;
}

void EzTextEdit::Enter(bool accept)
{
    // Acceptance only raises editingFinished; Update fires the event after the focus events. A
    // field that neither accepts nor is multiline leaves its text alone.
    if (enterAcceptsFlag && accept) {
        Fire(ON_ACCEPTED);
        editingFinished = true;
    } else if (multilineFlag) {
        if (!readOnlyFlag) {
            ClampCaret();
            InsertTextBlock(cursorPosition, "\n");
            ++cursorPosition;
        }
        RestartBlink();
    }
    if (loseFocusOnEnterFlag)
        focus = false;
    ReportCaret();
    ReportTextEdit();
}

// A key that left the text as it was fires nothing. The text is recorded after both callbacks, so
// a correction made inside them is not reported again by Update.
void EzTextEdit::ReportTextEdit()
{
    if (block.text == reportedText)
        return;
    Fire(ON_TEXT_EDITED);
    Fire(ON_TEXT_CHANGED);
    reportedText = block.text;
}

bool EzTextEdit::InputGlyph(uint32_t codePoint)
{
    // Only values UTF-8 cannot encode, surrogates and those past 0x10FFFF, answer false. A
    // character refused by the rules below still answers true.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    // inputMask is a set of permitted characters, not a pattern: "0123456789" lets digits through
    // in any order, and an empty mask permits all.
    if (readOnlyFlag || (!inputMask.empty() && codePoints(inputMask).find(char32_t(codePoint)) == std::u32string::npos))
        return true;
    ClampCaret();
    std::string character;
    appendUtf8(character, codePoint);
    const std::vector<size_t> offsets = codePointOffsets(block.text);
    const int count = int(offsets.size()) - 1;
    const size_t at = offsets[size_t(cursorPosition)];
    // Overwrite mode still inserts at the end of the text, where nothing can be replaced, and
    // before a line break, which would otherwise be lost and join two lines.
    const bool inserts = insertModeFlag || cursorPosition >= count || block.text[at] == '\n';
    // A full field refuses the character rather than losing its last one to the length limit.
    if (inserts && count >= maximumLength)
        return true;
    if (inserts)
        block.text.insert(at, character);
    else
        block.text.replace(at, offsets[size_t(cursorPosition) + 1] - at, character);
    // The caret moves before the mask timer starts, since PasswordMask shows the character at
    // cursorPosition - 1.
    ++cursorPosition;
    if (echoMode == password) {
        maskTimerRunning = true;
        maskTimerElapsed = 0;
    }
    ReportCaret();
    ReportTextEdit();
    return true;
}

void EzTextEdit::Tab()
{
    if (!tabInputFlag)
        return;
    // Each space passes through InputGlyph, so read-only, input mask and length limit apply one by
    // one, and in overwrite mode four spaces replace four characters. ON_TAB fires afterwards even
    // if none was accepted.
    if (tabSpacesFlag)
        for (int i = 0; i < tabSpacesCount; ++i)
            InputGlyph(' ');
    else
        InputGlyph('\t');
    Fire(ON_TAB);
}

// Both ends are included: 1 to 3 of "hello" is "ell". A last before first yields the one character
// at first.
std::string EzTextEdit::GetTextBlock(int first, int last) const
{
    const std::vector<size_t> offsets = codePointOffsets(block.text);
    const int count = int(offsets.size()) - 1;
    // Leaves before the clamps, whose upper limit would be -1 for an empty text.
    if (count == 0)
        return "";
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, first, count - 1);
    return block.text.substr(offsets[size_t(first)], offsets[size_t(last) + 1] - offsets[size_t(first)]);
}

// An index equal to the count appends. The caret is not advanced past the new text; that is left
// to the caller, as in Enter.
void EzTextEdit::InsertTextBlock(int index, const std::string& text)
{
    const std::vector<size_t> offsets = codePointOffsets(block.text);
    index = std::clamp(index, 0, int(offsets.size()) - 1);
    block.text.insert(offsets[size_t(index)], text);
    TruncateText(maximumLength);
}

void EzTextEdit::RemoveTextBlock(int first, int last)
{
    const std::vector<size_t> offsets = codePointOffsets(block.text);
    const int count = int(offsets.size()) - 1;
    // The last character can be removed too (Backspace and Delete at the end).
    if (first >= count)
        return;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, first, count - 1);
    block.text.erase(offsets[size_t(first)], offsets[size_t(last) + 1] - offsets[size_t(first)]);
    // The caret is only kept in range, not shifted when characters before it go, so a caller that
    // needs that sets it afterwards, as Backspace does.
    cursorPosition = std::clamp(cursorPosition, 0, CharacterCount());
}

void EzTextEdit::TruncateText(int count)
{
    const std::vector<size_t> offsets = codePointOffsets(block.text);
    if (int(offsets.size()) - 1 <= count)
        return;
    // Cutting at a code point offset cannot split a multi-byte character, and a negative count
    // empties the text. With a count of 3, a caret at 5 goes to 2, before the last character kept.
    block.text.erase(offsets[size_t(std::max(count, 0))]);
    cursorPosition = std::min(cursorPosition, std::max(count - 1, 0));
}
