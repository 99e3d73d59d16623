// Match models from the other device or the backend: the first byte's lowest bit says whether
// this device wants terrain data, the rest is the model message's payload. Properties: a model
// is read exactly when it has one of the two model sizes and a version this game reads; a
// refused model leaves the live one as it was; every value read lies within what the match can
// hold; what was read writes back to bytes that read and write to themselves.
#include "game/netmodel/KelvadorNetworkModel.h"
#include "game/netmodel/modelWire.h"

#include "online/messages/NetworkMessage.h"
#include "platform/cp_log.h"

#include "fuzz/fuzzing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::vector<uint8_t> written(KelvadorNetworkModel& model)
{
    const auto message = model.toNetworkMessage();
    return std::vector<uint8_t>(message->payloadBytes(), message->payloadBytes() + message->getPayloadLength());
}

bool withinLimits(const ShotRecord& s)
{
    return s.score >= 0 && s.fireX >= 0 && s.fireX <= 799 && s.endX >= 0 && s.endX <= 799 && s.fireY >= 0 &&
           s.fireY <= 424 && s.endY >= 0 && s.endY <= 424 && s.fireOrientation >= 0 && s.fireOrientation <= 360 &&
           s.endOrientation >= 0 && s.endOrientation <= 360 && s.angle >= 0 && s.moveUnits >= 0 && s.moveUnits <= 4 &&
           s.weaponSlot >= 0 && s.weaponSlot <= 9 && s.power >= 0 && s.power <= 100 &&
           std::all_of(std::begin(s.moves), std::end(s.moves), [](uint8_t m) { return m <= 2; });
}

bool withinLimits(const MatchModelRecord& r)
{
    bool ok = r.round >= -21 && r.round <= 21 && r.previousTerrain.length <= TERRAIN_BLOCK_SIZE &&
              r.currentTerrain.length <= TERRAIN_BLOCK_SIZE;
    // No weapon list is loaded here: every weapon slot reads as empty.
    for (int32_t weapon : r.shopWeapons)
        ok = ok && weapon == -1;
    for (const ModelPlayer& p : r.players) {
        ok = ok && p.name[MODEL_NAME_SIZE - 1] == '\0' && p.color >= 2 && p.color <= 9 && p.weaponCount >= 0 &&
             p.weaponCount <= MODEL_WEAPONS && withinLimits(p.shot);
        for (int32_t weapon : p.weapons)
            ok = ok && weapon == -1;
    }
    for (const auto& round : r.roundShots)
        ok = ok && withinLimits(round[0]) && withinLimits(round[1]);
    const int maxima[MODEL_SETTINGS] = {4, 2, 2, 0, 3, 3, 3};
    for (int i = 0; i < MODEL_SETTINGS; ++i)
        ok = ok && r.matchSettings[i] <= maxima[i];
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzFolders();
    cp_setAppName("Kelvador Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > NetworkMessage::MAX_PAYLOAD_LENGTH)
        return 0;
    static KelvadorNetworkModel model;
    const bool withTerrain = data[0] & 1;
    model.setIncludeTerrainData(withTerrain);
    model.edit([](MatchModelRecord& r) {
        r.round = 5;
        std::strcpy(r.players[2].name, "Live");
    });
    const std::vector<uint8_t> before = written(model);

    const size_t length = size - 1;
    const uint8_t* payload = data + 1;
    const NetworkMessage message(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, length, payload);
    const bool rightSize = length == MODEL_PAYLOAD_SIZE || length == MODEL_PAYLOAD_SIZE_WITH_TERRAIN;
    try {
        model.FromNetworkMessage(message);
    } catch (const NetworkModel::IncorrectSizeException&) {
        fuzzRequire(!rightSize, "a model of a model size is not refused for its size");
        fuzzRequire(written(model) == before, "a refused model changes nothing");
        return 0;
    } catch (const NetworkModel::VersionTooNewException&) {
        fuzzRequire(length >= MODEL_PAYLOAD_SIZE && payload[0] > MODEL_NEWEST_READABLE_VERSION,
                    "only a newer version is refused as newer");
        fuzzRequire(written(model) == before, "a refused model changes nothing");
        return 0;
    }
    fuzzRequire(rightSize && payload[0] <= MODEL_NEWEST_READABLE_VERSION, "only whole models of known versions are read");
    fuzzRequire(withinLimits(model.snapshot()), "every value read lies within the match's limits");

    const std::vector<uint8_t> first = written(model);
    KelvadorNetworkModel again;
    again.FromNetworkMessage(*model.toNetworkMessage());
    fuzzRequire(written(again) == first, "a model that was read writes back to bytes that read to themselves");
    return 0;
}
