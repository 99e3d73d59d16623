// The screen of the play menu, drawn by hand on the 800 x 480 menu sheet. It has three pages:
// the modes (one player, two players, local network, online, target practice); a player's name
// and colour; and the computer's difficulty. A match against the computer runs modes, the first
// player's page, difficulty, match; two players run modes, first player, second player, match.
// Game thread only.
#pragma once

#include "scene/ViewButton.h"
#include "scene/ViewTextList.h"
#include "text/views/TextEntryField.h"

#include <string>

class Image;
class Menu_Old;

// The longest player name the play menu keeps, and the middle of the mode buttons' pictures:
// with their labels beside them they make a column in the middle of the screen.
constexpr int kPlayerNameLength = 16;
constexpr int kModeButtonX = 244;

class MenuViewCommon_Old {
public:
    enum Page { MODE_PAGE = 0, ONE_PLAYER_PAGE = 1, TWO_PLAYER_PAGE = 2 };
    enum ModeButton { ONE_PLAYER, TWO_PLAYERS, WIFI_LOBBY, PLAY_ONLINE, TARGET_PRACTICE, MODE_BUTTONS };

    // The name of each colour (2 .. 9) as the colour list shows it, and its tint.
    static const char* ColourName(int colour);
    static void ColourTint(int colour, double& r, double& g, double& b);

    void Init(Menu_Old* owner);
    void Terminate();
    void Update(double dt);
    void Draw();
    void Resize();

    // The name field shows player i's name and the colour list jumps to the player's colour,
    // without the tick.
    void LoadPlayer(int i);
    // Player i's colour from the one asked for: the second player never takes the first's.
    int SecondPlayerColour(int i, int colour) const;
    // The difficulty list jumps to the stored difficulty, and the computer takes a colour
    // other than the first player's.
    void SetUpCpuOpponent();

    int GetPage() const { return menuPage; }
    int GetPlayerIndex() const { return menuPlayerIndex; }
    TextEntryField& GetNameField() { return nameField; }
    ViewTextList& GetColourList() { return colourList; }
    ViewTextList& GetDifficultyList() { return difficultyList; }

private:
    bool OnDifficultyPage() const { return menuPage == ONE_PLAYER_PAGE && menuPlayerIndex == 1; }
    void CreateWidgets();
    void SetUpFontColors();
    // What the screen's shape places, as a start at this size places it.
    void PlaceButtons();
    void SetUpNameField();
    void PlaceBackButton();
    void UpdateModePage();
    void UpdateNamePage(double dt);
    void UpdateDifficultyPage(double dt);
    // Where the player stands in the pages: a log line for each step (a page, typing a name,
    // the letters taken, the name typed, a colour), so that a script driving a window acts once
    // the step before has been taken.
    struct Step {
        int page, player, row;
        bool typing;
        std::string name;
    };
    Step CurrentStep() const;
    void SayStep(const Step& before) const;
    void SaveTwoPlayerMode(int mode);
    void DrawModePage();
    void DrawNamePage();
    void DrawDifficultyPage();
    void DrawContinue();
    void DrawColorRow(int row, int x, int y);
    void DrawDifficultyRow(int row, int x, int y);
    // The chisel font's text, left-justified (0), right-justified (1) or centred (2), with its
    // middle on y.
    void DrawLabel(int x, int y, int justification, const char* text);

    Menu_Old* scene = nullptr;
    Image* tankImage = nullptr;
    bool onlineAllowed = true;
    int menuPage = MODE_PAGE;
    int menuPlayerIndex = 0;
    int twoPlayerMode = 0;
    ViewButton modeButtons[MODE_BUTTONS];
    ViewButton continueButton;
    ViewButton backButton;
    TextEntryField nameField;
    ViewTextList colourList;
    ViewTextList difficultyList;
};
