// The terrain at the end of every round of a network match, in the folder "terrain" of the
// temporary folder: its colour image as "terrain<id><round>" (PNG) and its compressed dirt
// mask as "mask<id><round>" (a 32-bit little-endian length, then the zlib stream). A catch-up
// replay starts from the latest round found instead of the start of the match. The files are
// read back as outside input: a name is made of the backend's id characters only, and a mask
// or image that does not fit this terrain loads nothing.
//
// A PNG keeps no alpha, yet the colour image's alpha byte is part of the terrain: drawing
// leaves it 0 where the generator left 255, and weapon scripts read it (getTerrainRGBA). So the
// mask file carries the image's alpha plane after the mask, in the same form (a length, then
// the zlib stream), and a round reads back byte for byte. A file without it still loads.
#include "Game.h"
#include "tempFiles.h"

#include "game/terrain/Terrain.h"
#include "game/terrain/gameTerrain.h"

#include "graphics/images/Image.h"
#include "online/backend/ParseOnlineService.h"
#include "online/backend/backendUrl.h"
#include "online/service/OnlineService.h"
#include "online/service/OnlineServiceManager.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_gzip.h"
#include "platform/files/cp_path.h"

#include <algorithm>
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

// The alpha byte of every pixel of a 32-bit image whose format has one, row by row; empty for
// any other image.
std::vector<uint8_t> alphaPlane(const Image& image)
{
    const PixelFormat& format = image.format;
    if (format.bitsPerPixel != 32 || format.alphaBits != 8 || !image.pixels)
        return {};
    std::vector<uint8_t> plane(size_t(image.width) * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.pixels + size_t(y) * size_t(image.pitch));
        for (int32_t x = 0; x < image.width; ++x)
            plane[size_t(y) * size_t(image.width) + size_t(x)] =
                uint8_t((row[x] & uint32_t(format.alphaMask)) >> format.alphaShift);
    }
    return plane;
}

void putAlphaPlane(Image& image, const std::vector<uint8_t>& plane)
{
    const PixelFormat& format = image.format;
    for (int32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.pixels + size_t(y) * size_t(image.pitch));
        for (int32_t x = 0; x < image.width; ++x)
            row[x] = (row[x] & ~uint32_t(format.alphaMask)) |
                     (uint32_t(plane[size_t(y) * size_t(image.width) + size_t(x)]) << format.alphaShift);
    }
}

// A 32-bit little-endian length, then that many bytes of a zlib stream.
void appendStream(std::vector<uint8_t>& bytes, const uint8_t* stream, int32_t length)
{
    const size_t at = bytes.size();
    bytes.resize(at + 4 + size_t(length));
    cp_storeInt(length, bytes.data() + at);
    std::copy(stream, stream + length, bytes.begin() + std::ptrdiff_t(at + 4));
}

uint32_t readLength(const std::vector<char>& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The colour image's alpha plane, when the mask file holds one after the mask and it fits
// this image; otherwise the image keeps the alpha it was read with.
void restoreAlphaPlane(const std::vector<char>& file, size_t at, int32_t round)
{
    Image& image = getTerrain().ColorImage();
    std::vector<uint8_t> plane = alphaPlane(image);
    if (plane.empty() || file.size() < at + 4)
        return;
    const uint32_t length = readLength(file, at);
    if (length == 0 || length > file.size() - at - 4 ||
        cp_uncompress(file.data() + at + 4, int32_t(length), plane.data(), int32_t(plane.size())) !=
            int32_t(plane.size())) {
        cp_log("Game: round terrain %i has an alpha plane that does not fit its image; not used\n", round);
        return;
    }
    putAlphaPlane(image, plane);
}

bool fileExists(const std::string& path)
{
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        std::fclose(file);
        return true;
    }
    return false;
}

} // namespace

void Game::SaveRoundTerrain()
{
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
        std::vector<uint8_t> buffer(size_t(terrain.Width()) * size_t(std::max(terrain.Height(), 0)));
        const int32_t length = terrain.SaveSnapshot(buffer.data(), int32_t(buffer.size()));
        cp_log("Game: Terrain Mask size for round %i: %i\n", round, length);
        if (length > 0) {
            std::vector<uint8_t> bytes;
            appendStream(bytes, buffer.data(), length);
            const std::vector<uint8_t> alpha = alphaPlane(terrain.ColorImage());
            if (!alpha.empty()) {
                std::vector<uint8_t> packed(alpha.size() + alpha.size() / 100 + 64);
                const int32_t packedLength =
                    cp_compress(alpha.data(), int32_t(alpha.size()), packed.data(), int32_t(packed.size()));
                if (packedLength > 0)
                    appendStream(bytes, packed.data(), packedLength);
            }
            cp_writeFileAtomic(mask.c_str(), bytes.data(), bytes.size());
        }
    }
    discardFrameTime = true;
}

bool Game::LoadRoundTerrain(int32_t round)
{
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
    // The stored length is the file's word: it must fit both the file and this terrain's mask.
    const size_t limit = size_t(terrain.Width()) * size_t(std::max(terrain.Height(), 0));
    if (mask.size() < 4)
        return false;
    const uint32_t length = readLength(mask, 0);
    if (length == 0 || length > limit || length > mask.size() - 4) {
        cp_log("Game: round terrain %i has a mask of %u bytes in a file of %zu; not loaded\n", round, length,
               mask.size());
        return false;
    }
    auto image = std::make_unique<Image>();
    if (!image->LoadPNG(imagePath.c_str()) || image->width != terrain.Width() || image->height != terrain.Height()) {
        cp_log("Game: round terrain %i has no image of this terrain's size; not loaded\n", round);
        return false;
    }
    const PixelFormat* screen = cp_getPixelFormat();
    if (screen && !PixelFormat::Equals(image->format, *screen) && !image->Reformat(*screen))
        return false;
    if (!terrain.RestoreSnapshot(reinterpret_cast<const uint8_t*>(mask.data()) + 4, int32_t(length)))
        return false;
    terrain.ColorImage().Copy(*image);
    restoreAlphaPlane(mask, 4 + size_t(length), round);
    return true;
}

void Game::CleanRoundTerrain()
{
    if (getGameMode() == GAME_MODE_LAN)
        for (int32_t round = 0; round <= ROUND_FILE_LAST; ++round)
            for (const char* kind : {"terrain", "mask"})
                cp_deleteFile(roundFile(kind, roundFileId(), round).c_str());
    deleteMonthOldFiles(
        cp_tempPath("terrain"),
        [](const std::string& name) { return name.rfind("terrain", 0) == 0 || name.rfind("mask", 0) == 0; },
        cp_getFileAge);
}
