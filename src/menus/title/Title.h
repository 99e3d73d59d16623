// The scene "TITLE", the hub of the menus. Its buttons, texts and counters come from the
// scripted layout "zoom\title.xml"; underneath it the scene draws an animated backdrop (a
// falling logo, a spinning ring of balls and a rippling text band), keeps the layout's counters
// and texts current, and turns the layout's one-word alarms into scene switches. Escape ends
// the game. Game thread only.
#pragma once

#include "TitleBallRing.h"
#include "TitleLogo.h"
#include "TitleTextBand.h"

#include "scene/Scene.h"

#include <string>

class Image;
class ZObject;

class Title : public Scene {
public:
    Title();
    ~Title() override;

    void Init() override;
    void Reset() override;
    void Terminate() override;
    void Update() override;
    void Draw() override;
    void ReformatGraphics() override;
    void Resize() override;
    void OnRetranslate() override;
    int HandleEvent(const CP_EVENT& event) override;
    void OnAlarm(const char* name) override;

    // The weapon counts into the two weapon texts, from their templates in the current language.
    void UpdateWeaponTexts();

    // One fixed step of the backdrop: logo, ring, band.
    void StepEffect(double dt);

    const TitleLogo& GetLogo() const { return logo; }
    const TitleBallRing& GetBallRing() const { return ring; }
    const TitleTextBand& GetTextBand() const { return band; }
    int GetShownBadgeNumber() const { return shownBadge; }

private:
    void SetUpEffect();
    void ShowBadgeNumber(int number);
    // The count of catalogue games not seen yet on the more-games button, and the unseen
    // bulletin's text and colour on the news button.
    void ShowUnviewedGames();
    void ShowBulletinBadge();
    void FadeInCredits();
    void DrawBall(const TitleBall& ball) const;

    int logoBounceSound = -1;
    int ballBounceSound = -1;
    ZObject* authorText = nullptr;
    ZObject* musicianText = nullptr;
    ZObject* versionText = nullptr;
    ZObject* weaponsText = nullptr;
    ZObject* allWeaponsText = nullptr;
    std::string weaponsTemplate;
    std::string allWeaponsTemplate;
    int shownBadge = 0;

    Image* logoImage = nullptr;
    TitleLogo logo;
    TitleBallRing ring;
    TitleTextBand band;
};

Title& getTitle();
