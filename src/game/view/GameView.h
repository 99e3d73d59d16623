// What the Game scene asks of its match screen: set-up once the terrain exists, one update per
// frame, one drawing per frame, a new layout when the screen changes and the cover shown while
// the terrain is made. The screen reads the Game and acts on the match only through its
// MatchControl: commands in, events out. GameViewCommon is the one match screen.
#pragma once

class Game;
class MatchControl;

class GameView {
public:
    virtual ~GameView() = default;

    virtual void Init(const Game& game, MatchControl& control) = 0;
    virtual void Terminate() = 0;
    virtual void Draw() = 0;
    // dt: the real time since the last update.
    virtual void Update(double dt) = 0;
    // After the game camera's rectangle was laid out again.
    virtual void Relayout() = 0;
    virtual void DrawTerraforming(const Game& game) = 0;
};
