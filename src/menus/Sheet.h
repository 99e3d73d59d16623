// The developer's scene "SHEET": it shows the pages of the 800 x 480 menu sheet one at a time,
// pixel for pixel, to inspect how the sprites are packed. "," and "." page through, the arrows
// or a drag scroll a page larger than the screen. Backslash returns to the title; Escape ends
// the game. No menu leads here: the console's "SCENE SHEET" does. This desktop has no software
// screen to copy a page onto, so each page is drawn as its texture, one texel to a pixel.
// Game thread only.
#pragma once

#include "scene/Scene.h"

#include <cstdint>

class Sheet : public Scene {
public:
    // What the viewer keeps between visits.
    struct View {
        int64_t page = 0;
        int32_t scrollX = 0, scrollY = 0;
        bool dragging = false;
        int32_t lastX = 0, lastY = 0;
    };
    static constexpr int kKeyStep = 3;

    Sheet();
    ~Sheet() override;

    void Init() override;
    void Update() override;
    void Draw() override;

    // One frame of the viewer's input: page keys, drag and arrow keys, then the bounds of the
    // page count and the page and screen sizes. Answers whether a drag started.
    static bool Navigate(View& view, int pageCount, int pageSize, int screenWidth, int screenHeight);
    static View& GetView();
};

Sheet& getSheet();
