// The terrain at the end of every round of a network match, in the folder "terrain" of the
// temporary folder: its colour image as "terrain<id><round>" (PNG) and its mask file as
// "mask<id><round>" (game/terrain/roundTerrainFile.h: the dirt mask, then the colour image's
// alpha plane). A catch-up replay starts from the latest round found instead of the start of
// the match. The files are read back as outside input: a name is made of the backend's id
// characters only, and a mask or image that does not fit this terrain loads nothing.
#include "Game.h"
#include "tempFiles.h"

#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"
#include "game/terrain/roundTerrainFile.h"

#include "graphics/images/Image.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendUrl.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A round of a match has at most this number.
constexpr int32_t ROUND_FILE_LAST = 20;

// The same id for writing and reading: a local-network match is "lan" (both devices of it
// play one match at a time); an Internet match is its user's id and the match's, since one
// player keeps several matches going at once and each must find its own rounds; anything else
// "local". Ids come from the server, so only the backend's form may make a file name: with
// any other the match keeps no round files and a catch-up replays from the start.
std::string roundFileId()
{
    if (getGameMode() == GAME_MODE_LAN)
        return "lan";
    const std::shared_ptr<OnlineService> service = OnlineServiceManager::instance().getService();
    if (auto backend = std::dynamic_pointer_cast<ParseOnlineService>(service)) {
        const std::string user = backend->getUserId(), match = backend->getCurrentMatchId();
        if (!isBackendId(user) || !isBackendId(match)) {
            cp_log("Game: no round terrain files for this match (user or match id not the backend's)\n");
            return "";
        }
        // '_' is no id character, so no two pairs of ids and rounds give one name.
        return user + "_" + match + "_";
    }
    return "local";
}

std::string roundFile(const char* kind, const std::string& id, int32_t round)
{
    return cp_tempPath(("terrain/" + std::string(kind) + id + std::to_string(round)).c_str());
}

bool fileExists(const std::string& path)
{
    return cp_isRegularFile(path.c_str());
}

} // namespace

void Game::SaveRoundTerrain()
{
    cp_assertGameThread("Game::SaveRoundTerrain");
    MatchRecords& records = Records();
    const int32_t round = GetCurrentRound();
    const std::string id = roundFileId();
    Terrain& terrain = getTerrain();
    if (id.empty()) {
        discardFrameTime = true;
        return;
    }
    const std::string image = roundFile("terrain", id, round);
    if (!(records.replaying && fileExists(image)))
        terrain.ColorImage().SavePNG(image.c_str());

    const std::string mask = roundFile("mask", id, round);
    if (!(records.replaying && fileExists(mask))) {
        const std::vector<uint8_t> bytes = roundMaskFileBytes(terrain);
        cp_log("Game: Terrain Mask size for round %i: %i\n", round, int32_t(bytes.size()));
        if (!bytes.empty())
            cp_writeFileAtomic(mask.c_str(), bytes.data(), bytes.size());
    }
    discardFrameTime = true;
}

bool Game::LoadRoundTerrain(int32_t round)
{
    cp_assertGameThread("Game::LoadRoundTerrain");
    if (round < 1 || round > ROUND_FILE_LAST)
        return false;
    const std::string id = roundFileId();
    if (id.empty())
        return false;
    std::vector<char> mask;
    const std::string imagePath = roundFile("terrain", id, round);
    if (!cp_readFile(roundFile("mask", id, round).c_str(), mask) || !fileExists(imagePath))
        return false;
    Terrain& terrain = getTerrain();
    if (roundMaskLength(terrain, mask, round) == 0)
        return false;
    auto image = std::make_unique<Image>();
    if (!image->LoadPNG(imagePath.c_str())) {
        cp_log("Game: round terrain %i has no image of this terrain's size; not loaded\n", round);
        return false;
    }
    const PixelFormat* screen = cp_getPixelFormat();
    if (screen && !PixelFormat::Equals(image->format, *screen) && !image->Reformat(*screen))
        return false;
    return restoreRoundTerrain(terrain, mask, *image, round);
}

void Game::CleanRoundTerrain()
{
    cp_assertGameThread("Game::CleanRoundTerrain");
    if (getGameMode() == GAME_MODE_LAN)
        for (int32_t round = 0; round <= ROUND_FILE_LAST; ++round)
            for (const char* kind : {"terrain", "mask"})
                cp_deleteFile(roundFile(kind, roundFileId(), round).c_str());
    deleteMonthOldFiles(
        cp_tempPath("terrain"),
        [](const std::string& name) { return name.rfind("terrain", 0) == 0 || name.rfind("mask", 0) == 0; },
        cp_getFileAge);
}
