// What the Game scene asks of its match screen: set-up once the terrain exists, one update per
// fixed step, one drawing per frame, a new layout when the screen changes, the cover shown
// while the terrain is made, the fire button's action, the round-start overview and the end
// of watching a stored turn. GameViewCommon is the one match screen.
#pragma once

class Game;

class GameView {
public:
    virtual ~GameView() = default;

    virtual void Init(Game& game) = 0;
    virtual void Terminate() = 0;
    virtual void Draw() = 0;
    // dt: the real time of one fixed step, the step divided by the playback speed.
    virtual void Update(double dt) = 0;
    // After the game camera's rectangle was laid out again.
    virtual void Relayout() = 0;
    virtual void DrawTerraforming(Game& game) = 0;
    virtual void Fire() = 0;
    virtual void ShowTerrainOverview(bool on) = 0;
    virtual void LeaveReplay() = 0;
};
