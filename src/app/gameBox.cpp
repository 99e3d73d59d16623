#include "gameBox.h"

#include "art/GameFonts.h"

#include "common/commonInput.h"
#include "graphics/gles/cp_3d.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "platform/cp_time.h"
#include "platform/display/cp_screen.h"
#include "platform/input/cp_event.h"
#include "platform/input/cp_input.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct BoxButton {
    int number = 0;
    const char* text = nullptr;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A long text is cut into lines of the box's width; at most this many are drawn.
constexpr int kMostBoxLines = 12;

std::vector<std::string> boxLines(TTFont& font, const char* text, double width)
{
    std::vector<std::string> lines;
    const std::string whole = text ? text : "";
    const char* rest = whole.c_str();
    while (*rest && int(lines.size()) < kMostBoxLines) {
        const int used = font.FitLine(rest, -1, width);
        if (used <= 0)
            break;
        lines.emplace_back(font.GetFitLine());
        rest += used;
    }
    return lines;
}

// The box measures and draws in screen pixels, whatever the font's sheet.
void usePixels(TTFont& font, bool on)
{
    font.ResetDrawState();
    font.SetVirtualCoordinates(on ? 0 : 1);
}

void drawBoxText(TTFont& font, int x, int y, const char* text, double r, double g, double b)
{
    font.SetJustification(2);
    font.SetColor(r, g, b);
    font.Draw(x, y, text);
}

// Where the box and its buttons stand on a screen of the current size.
struct BoxLayout {
    int w = 0, h = 0;
    int boxW = 0, boxH = 0, x1 = 0, y1 = 0;
    int lineH = 0, titleH = 0;
    std::vector<std::string> lines;
    std::vector<BoxButton> shown;
};

BoxLayout layOutBox(TTFont& font, TTFont& heading, const char* text, const char* const buttons[3])
{
    BoxLayout box;
    box.w = cp_getScreenWidth();
    box.h = cp_getScreenHeight();
    box.boxW = std::min(box.w - 40, std::max(box.w * 3 / 5, 320));
    box.lines = boxLines(font, text, box.boxW - 40);
    box.lineH = int(font.StringHeight("Ag")) + 6;
    box.titleH = int(heading.StringHeight("Ag")) + 16;
    const int buttonH = box.lineH + 20;
    box.boxH = 24 + box.titleH + int(box.lines.size()) * box.lineH + 24 + buttonH + 20;
    box.x1 = (box.w - box.boxW) / 2;
    box.y1 = std::max((box.h - box.boxH) / 2, 0);
    for (int i = 0; i < 3; ++i)
        if (buttons[i])
            box.shown.push_back({i + 1, buttons[i]});
    const int slot = box.boxW / int(std::max<size_t>(box.shown.size(), 1));
    for (size_t i = 0; i < box.shown.size(); ++i) {
        BoxButton& button = box.shown[i];
        const int bw = std::min(slot - 20, std::max(int(font.StringWidth(button.text)) + 40, 140));
        const int cx = box.x1 + slot * int(i) + slot / 2;
        button.x1 = cx - bw / 2;
        button.x2 = cx + bw / 2;
        button.y1 = box.y1 + box.boxH - 20 - buttonH;
        button.y2 = button.y1 + buttonH;
    }
    return box;
}

void drawBox(const BoxLayout& box, TTFont& font, TTFont& heading, const char* title)
{
    const int w = box.w, h = box.h, x1 = box.x1, y1 = box.y1;
    cp_3d_clear(0, 0, 0, 1);
    cp_3d_setBlendMode(1);
    cp_3d_fillRect(0, 0, w - 1, h - 1, 0.05, 0.03, 0.12, 1);
    cp_3d_fillRect(x1 - 2, y1 - 2, x1 + box.boxW + 1, y1 + box.boxH + 1, 0.55, 0.6, 0.75, 1);
    cp_3d_fillRect(x1, y1, x1 + box.boxW - 1, y1 + box.boxH - 1, 0.12, 0.16, 0.26, 1);
    int y = y1 + 24;
    drawBoxText(heading, w / 2, y, title ? title : "", 1, 0.85, 0.3);
    y += box.titleH;
    for (const std::string& line : box.lines) {
        drawBoxText(font, w / 2, y, line.c_str(), 1, 1, 1);
        y += box.lineH;
    }
    for (const BoxButton& button : box.shown) {
        cp_3d_fillRect(button.x1, button.y1, button.x2, button.y2, 0.85, 0.62, 0.1, 1);
        drawBoxText(font, (button.x1 + button.x2) / 2, button.y1 + 10, button.text, 0.1, 0.06, 0.02);
    }
    cp_3d_beginFrame();
    cp_3d_present();
}

} // namespace

int runGameBox(const CP_BOX& question, const std::function<bool()>& stop)
{
    const char* const* buttons = question.buttons;
    int first = 1;
    while (first < 3 && !buttons[first - 1])
        ++first;
    if (cp_getGraphicsMode() != CP_GRAPHICS_OPENGL)
        return 0;
    TTFont& font = getGameFonts().font16;
    TTFont& heading = getGameFonts().font20;
    const int cancel = cp_boxCancelButton(question);
    int answer = 0;
    while (!answer && cp_boxFrame()) {
        usePixels(font, true);
        usePixels(heading, true);
        BoxLayout box = layOutBox(font, heading, question.text, buttons);
        CP_EVENT event;
        while (!answer && cp_getEvent(&event)) {
            if (event.type == CP_EVENT_SYSTEM && event.code == CP_SYSTEM_VIDEO_MODE_CHANGED) {
                // The window took another size while the box waits: the screen art is made for
                // it as at any other time, and the box stands on the new screen as it would
                // have, shown there first; a press after it meets the new places.
                usePixels(font, false);
                usePixels(heading, false);
                handleCommonEvent(event);
                usePixels(font, true);
                usePixels(heading, true);
                box = layOutBox(font, heading, question.text, buttons);
            } else if (event.type == CP_EVENT_KEYDOWN && event.code == CP_KEY_RETURN)
                answer = first;
            else if (event.type == CP_EVENT_KEYDOWN && event.code == CP_KEY_ESCAPE)
                answer = cancel;
            else if (event.type == CP_EVENT_TOUCHUP || event.type == CP_EVENT_BUTTONUP)
                for (const BoxButton& button : box.shown)
                    if (event.x >= button.x1 && event.x <= button.x2 && event.y >= button.y1 && event.y <= button.y2)
                        answer = button.number;
        }
        if (!answer && cp_3d_isReady())
            drawBox(box, font, heading, question.title);
        usePixels(font, false);
        usePixels(heading, false);
        if (answer)
            break;
        // A quit asked while the box waits ends it, unanswered, after the frame it asked in was
        // drawn: the box's caller answers with the cancel button, never one that acts.
        if (stop && stop())
            return 0;
        cp_sleep(16);
    }
    if (!answer)
        return 0;
    cp_log("Box \"%s\" answered %s\n", question.title ? question.title : "", buttons[answer - 1]);
    return answer;
}
