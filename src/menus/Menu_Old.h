// The scene "MENU_OLD", the play menu behind the title's play button: it leads to every kind
// of match. For a match on this device it collects each player's name and colour and the
// computer's difficulty, writes them into the game's two players and into "kv.cfg", and
// starts the match: through the shop, or straight into the game for target practice. The
// local-network and online entries lead to their scenes. Game thread only.
#pragma once

#include "scene/Scene.h"

#include <memory>

struct Player;
class MenuViewCommon_Old;

class Menu_Old : public Scene {
public:
    Menu_Old();
    ~Menu_Old() override;

    void Init() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void Resize() override;

    // The game mode of the coming match (0 against the computer, 1 two players, 3 target
    // practice) with the players as the main settings name and colour them.
    void SetGameMode(int mode);
    // Player i's name (a copy, at most 16 characters) and colour; a person's also go to the
    // main settings.
    void SetPlayer(int i, const char* name, int colour);
    // The computer's difficulty 0..9, which also names it.
    void SetCpuDifficulty(int difficulty);
    const Player& GetPlayer(int i) const;
    int GetPlayerColor(int i) const;
    int GetCpuDifficulty() const;

    // Every match of this device starts here: the shop first, except for target practice.
    void StartMatch();
    void GoToLan();
    void GoToOnline();
    void GoToTitle();

    MenuViewCommon_Old* GetView() { return view.get(); }

private:
    std::unique_ptr<MenuViewCommon_Old> view;
};

Menu_Old& getMenuOld();
