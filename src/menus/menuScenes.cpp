#include "menuScenes.h"

#include "About.h"
#include "Menu_Old.h"
#include "Sheet.h"
#include "outsideLinks.h"
#include "bulletin/Bulletin.h"
#include "downloads/contentDownloads.h"
#include "moregames/MoreGames.h"
#include "intro/Intro2.h"
#include "options/Options.h"
#include "options/Options_Old.h"
#include "title/Title.h"
#include "workbench/ZoomBench.h"

#include "art/GameBanks.h"

#include "game/view/notificationOverlay.h"
#include "game/netmodel/KelvadorNetworkModel.h"

void installMenuScenes()
{
    getIntro2();
    getTitle();
    getMenuOld();
    getOptions();
    getOptionsOld();
    getAbout();
    getSheet();
    getMoreGames();
    getBulletin();
    getZoomBench();
    setZoomBenchSpriteSheet(&getHDSheet());
    setBulletinCheck(StartBulletinDownload);
    KelvadorNetworkModel::setUpdatePageOpener(openUpdatePage);
}
