// The menus' doors to network play: the local-network lobby ("LAN") and the online menu
// ("ONLINEMENU"). A build without one of those scenes, or a run with no backend configured for
// online play, answers as for a service that is not available: a line in the log and the
// service's notice to the player. Game thread only.
#pragma once

// True when the scene switch is under way.
bool openLanLobby();
bool openOnlineMenu();
