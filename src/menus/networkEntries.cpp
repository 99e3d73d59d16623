#include "networkEntries.h"

#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendService.h"
#include "platform/cp_app.h"
#include "platform/cp_box.h"
#include "platform/cp_log.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

bool openService(const char* scene, const char* title, const char* notice)
{
    if (findScene(scene))
        return getSceneManager().SwitchTo(scene);
    cp_log("Menus: %s is not available in this build\n", scene);
    cp_messageBox(title, notice, true);
    return false;
}

} // namespace

bool openLanLobby()
{
    cp_assertGameThread("openLanLobby");
    return openService("LAN", "LAN", "Unable to host a match");
}

bool openOnlineMenu()
{
    cp_assertGameThread("openOnlineMenu");
    // Without a backend's address and keys there is no service to reach.
    if (findScene("ONLINEMENU") && !getParseOnlineService()) {
        cp_log("Menus: no backend is configured for online play\n");
        cp_messageBox("Connection Failed", ParseOnlineService::UNREACHABLE_MESSAGE, true);
        return false;
    }
    return openService("ONLINEMENU", "Connection Failed",
                       "Unable to reach game service. Please check your connection or try again later.");
}
