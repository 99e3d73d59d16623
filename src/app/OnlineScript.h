// Online steps that a run takes by itself (--online FILE), through the game's one backend
// client and its update channels, polled once a frame as a scene polls them: the way a test or
// a developer reaches the backend with no menu. One step a line, each started when the one
// before has answered; "#" starts a comment. The run quits after the last step.
//
//   signup NAME PASSWORD EMAIL   login NAME-OR-EMAIL PASSWORD   logout   whoami   status
//   addfriend NAME-OR-EMAIL      friends                        invite NAME [COLOUR]
//   cancelrandom                 matches (lists the player's matches; the steps below take the first)
//   accept [COLOUR]   forfeit    hide      state (downloads the first match's latest state)
//
// An invitation and an acceptance carry the player's tank colour (2 to 9; without one the
// online colour the player last chose) and the weapons played with, as the online menu's do.
//
// Every answer is a log line "Online: <step> ok" or "Online: <step> failed: <sentence>";
// passwords never reach the log.
#pragma once

#include <string>

// False, with a log line, when the file cannot be read or holds a step of no known kind.
bool loadOnlineScript(const std::string& path);
// Once a frame. True once the script has run its last step.
bool runOnlineScript();
