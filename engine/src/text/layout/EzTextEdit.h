// The text-edit engine behind the scripted text entry field: a caret in a UTF-8 text edited
// by queued key, character and press events, with insert and overwrite modes, line breaks,
// caret movement by keys and pointer, a placeholder while empty, a password display that keeps
// the last typed character readable for a moment, a blinking caret, scrolling the caret into
// view, and eight event callbacks at fixed moments. It lays out and draws through its own text
// block. Indices count code points. Game thread only.
#pragma once

#include "EzText.h"

#include "core/Color.h"
#include "core/math/Matrix4.h"
#include "core/Tween.h"
#include "platform/input/cp_event.h"

#include <deque>
#include <functional>
#include <string>

class Image;

class EzTextEdit {
public:
    enum EchoMode : int32_t { normal = 0, password = 1 };
    // The longest password mask, as long as the longest text a document gives a field.
    static constexpr size_t kMaxMaskBytes = size_t(16) << 10;
    enum Event { ON_TAB, ON_ALWAYS, ON_ACCEPTED, ON_EDITING_FINISHED, ON_TEXT_CHANGED, ON_TEXT_EDITED, ON_FOCUS_IN,
                 ON_FOCUS_OUT, EVENT_COUNT };

    // An engine is on the list of password fields (passwordFields.h) while it exists.
    EzTextEdit();
    ~EzTextEdit();
    EzTextEdit(const EzTextEdit&) = delete;
    EzTextEdit& operator=(const EzTextEdit&) = delete;

    // Every attribute and all run-time state empty; the text block reset; no callbacks.
    void Reset();
    // The settings of another engine; focus, results, queued input, timers and the reported
    // values start afresh and the callbacks are dropped.
    void Copy(const EzTextEdit& other);
    // False when one of the first four is missing. Takes the current caret, focus and text as
    // reported.
    bool Init(SpriteSheet* designSheet, VGrafx* vectorContext, FontCache* fontCache, SpriteSheet* glyphSheet,
              const Translator* translator, bool setDefaults, double x, double y, double width, double height);
    bool SetFont(bool ok, const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                 std::string* errors);

    // The per-frame step: timers, queued input, the blink, then the due callbacks.
    void Update(const Matrix4& screenToObject, double dt);
    bool NeedsLayout() const;
    // The placeholder or password mask as the block's override, then the block's refresh.
    bool Layout(const char* defaultFontName, const char* fontDirectory, const char* fallbackFontPath,
                std::string* errors);
    void BuildGeometry(bool changed, const Matrix4& objectToScreen);
    void Draw(Image* lineBrush, const Matrix4& objectToScreen, double lineWidth);
    // True when the event was taken (queued, or the press that gave the focus).
    bool HandleInput(const CP_EVENT& event, const Matrix4& screenToObject, bool press);

    void EnsureVisible(int index);
    void Enter(bool accept);
    void ReportTextEdit();
    // False, typing nothing, for a code point that is no character.
    bool InputGlyph(uint32_t codePoint);
    void Tab();
    std::string GetTextBlock(int first, int last) const;
    void InsertTextBlock(int index, const std::string& text);
    void RemoveTextBlock(int first, int last);
    void TruncateText(int count);
    bool IsInside(double px, double py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
    void SetFocus(bool on) { focus = on; }
    bool HasFocus() const { return focus; }
    void ForceUpdateDisplayText() { block.BuildDisplayText(); }

    void SetCallback(Event event, std::function<void()> callback) { callbacks[event] = std::move(callback); }
    void ClearCallback(Event event) { callbacks[event] = nullptr; }

    // The text block: the text attributes and the laid-out text.
    EzText block;

    bool activeFocusOnPressFlag = false;
    double blinkTime = 0;
    int32_t blinkEasing = 0;
    double blinkAmplitude = 0, blinkOvershoot = 0, blinkPeriod = 0;
    std::string blinkBezierCurve;
    Color cursorColor;
    int32_t cursorPosition = 0;
    bool cursorVisibleFlag = false;
    int32_t echoMode = normal;
    bool ensureVisibleAutoScrollFlag = false;
    double ensureVisibleMargins = 0;
    double ensureVisibleXOffset = 0, ensureVisibleYOffset = 0;
    bool enterAcceptsFlag = false;
    std::string inputMask;
    bool insertModeFlag = false;
    bool interactiveFlag = false;
    int32_t length = 0;
    int32_t lineCount = 0;
    bool loseFocusOnEnterFlag = false;
    bool loseFocusOnEscapeFlag = false;
    int32_t maximumLength = 0;
    bool multilineFlag = false;
    std::string passwordCharacter;
    double passwordMaskDelayTime = 0;
    std::string placeholderText;
    Color placeholderColor;
    bool readOnlyFlag = false;
    bool tabInputFlag = false;
    bool tabSpacesFlag = false;
    int32_t tabSpacesCount = 0;

    // The field's rectangle in object coordinates, its tint, and the size of what it shows.
    double x = 0, y = 0, width = 0, height = 0;
    Color tint;
    double naturalWidth = 0, naturalHeight = 0;

private:
    struct LayoutInputs {
        double x = 0, y = 0, width = 0, height = 0;
        Color tint, placeholderColor;
        int32_t echoMode = 0;
        std::string passwordCharacter, placeholderText;
        bool maskTimerRunning = false;
        bool operator==(const LayoutInputs& o) const;
    };

    // The text as the password display shows it.
    std::string PasswordMask() const;
    void Fire(Event event);
    // "OnAlways" and the caret taken as reported.
    void ReportCaret();
    void RestartBlink();
    void Process(const CP_EVENT& event, const Matrix4& screenToObject);
    int CharacterCount() const;
    void ClampCaret();
    void MoveToLine(int lineDelta);
    // The position between first and last (last -1: the end) nearest a point in box
    // coordinates; first when the range is empty.
    int PositionNearest(int first, int last, double px, double py) const;
    // The caret where a press in box coordinates points: the nearest line, then the nearest
    // position on it.
    void PlaceCaretAt(double px, double py);
    int LaidOutCount() const;
    LayoutInputs CurrentLayoutInputs() const;

    bool focus = false;
    int32_t reportedCaret = 0;
    // Where vertical moves aim, and the caret position it was taken at.
    double caretPointX = 0, caretPointY = 0;
    int32_t caretPointPosition = -1;
    bool reportedFocus = false;
    std::string reportedText;
    bool editingFinished = false;
    bool maskTimerRunning = false;
    double maskTimerElapsed = 0;
    std::u32string allowed;
    std::string allowedFrom;
    std::deque<CP_EVENT> queue;
    double blinkValue = 1;
    Tween blinkTween;
    std::function<void()> callbacks[EVENT_COUNT];
    bool laidOut = false;
    LayoutInputs lastLayout;
};
