// The scene "ABOUT", reached from the title and from the tabbed options: the game's name and
// version, a tag line and two pages, a message from the author with the credits, and the
// readme in a scrolling panel. Link buttons lead to the maker's pages and the support mail. On
// entry two rainbow bands slide apart from the middle and uncover the text between them.
// Drawn by hand on the 800 x 480 menu sheet. Game thread only.
#pragma once

#include "scene/Scene.h"
#include "scene/ViewButton.h"
#include "text/views/ScrollTextView.h"

class Image;

class About : public Scene {
public:
    // Where the bands start (design y), how fast they part, and the lowest place of either.
    static constexpr double kBandStartY = 175, kBandSpeed = 200, kBandLowest = 340;
    static constexpr double kBandScrollSpeed = 350;

    struct Bands {
        double upperY = kBandStartY, lowerY = kBandStartY;
        double upperSpeed = -kBandSpeed, lowerSpeed = kBandSpeed;
        double upperX = 0, lowerX = 0;
    };

    About();
    ~About() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override {}
    // What follows the screen is made again as a start at its size makes it (the buttons' places,
    // the readme's lines wrapped in the letters made for it); the page, the bands and the place
    // of the readme the player scrolled to stay.
    void Resize() override;

    // One fixed step of the bands.
    void StepBands(double dt);

    int GetPage() const { return aboutPage; }
    const Bands& GetBands() const { return bands; }
    const ScrollTextView& GetReadme() const { return readme; }

private:
    enum ButtonIndex { BACK, FOLLOW, MAKER_LOGO, NEXT_PAGE, PREVIOUS_PAGE, TERMS, PRIVACY, TECH_SUPPORT, BUTTONS };

    void CreateButtons();
    void SetUpReadme();
    void DrawBands() const;
    void DrawTexts();
    void DrawAuthorPage();

    ViewButton buttons[BUTTONS];
    ScrollTextView readme;
    Image* rainbow = nullptr;
    int aboutPage = 0;
    // Where in the readme's text the player last scrolled the first line to: a resize keeps it
    // even when a size in between could not start a page there.
    int64_t readmePlace = 0;
    Bands bands;
    int startSound = -1;
};

About& getAbout();
