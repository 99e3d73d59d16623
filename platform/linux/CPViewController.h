// Turns the window's touches and hardware key presses into input events and raw state,
// as the handheld's root view controller does. Runs on the UI thread; knows nothing of SDL.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct CP_EVENT;

struct ShellTouch {
    int64_t platformId; // the window system's finger or mouse id
    double x, y;        // view points
    double prevX, prevY;
};

class CPViewController {
public:
    void SetTouchScaleFactor(double scale) { touchScaleFactorX = touchScaleFactorY = scale; }

    // `all` is every touch of the view in this event (the changed ones included).
    void touchesBegan(const std::vector<ShellTouch>& began, const std::vector<ShellTouch>& all);
    void touchesMoved(const std::vector<ShellTouch>& moved, const std::vector<ShellTouch>& all);
    void touchesEnded(const std::vector<ShellTouch>& ended, const std::vector<ShellTouch>& all);

    // The mouse beside its left button, which is a touch: a move with no touch down, the right
    // (2) and middle (4) buttons, and the wheel's notches (vertical positive away from the
    // user, horizontal positive to the right), all at view points.
    void mouseMoved(double x, double y, double dx, double dy, int buttons);
    void mouseButton(int button, bool down, double x, double y);
    void mouseWheel(int vertical, int horizontal, double x, double y);

    // A hardware key: its HID usage and, for a press, the characters it types (UTF-32).
    void pressBegan(int usage, const std::u32string& characters, bool specialKey);
    void pressEnded(int usage);

private:
    void pushMouseEvent(const CP_EVENT& event);
    void refillTouchArray(const std::vector<ShellTouch>& touches, const std::vector<ShellTouch>* except);

    double touchScaleFactorX = 1.0;
    double touchScaleFactorY = 1.0;
    uint32_t nextTouchId = 256;
    std::unordered_map<int64_t, uint32_t> touchIdMapping;
};
