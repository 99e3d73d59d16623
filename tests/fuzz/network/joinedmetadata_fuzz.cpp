// The metadata a joining player sends the LAN host, as the lobby takes it: the bytes are the
// joined message's payload, which the peer transport parses and stores, and the lobby reads
// name, colour and version from. Properties: nothing throws; only JSON is stored; the colour
// is a tank colour; the model holds at most 16 bytes of the name, a prefix of what was sent;
// the version agrees with this program's exactly when the lobby takes the player.
#include "lanlobby/lanSettings.h"
#include "game/netmodel/MatchModelRecord.h"
#include "game/netmodel/lanVersion.h"
#include "online/lan/ENetOnlineService.h"
#include "online/messages/NetworkMessage.h"

#include "fuzz/fuzzing.h"

#include <boost/property_tree/ptree.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > NetworkMessage::MAX_PAYLOAD_LENGTH)
        return 0;
    fuzzFolders();
    static ENetOnlineService service(2, 7, 3, 0, 2);
    constexpr uint32_t kPeer = 77;
    const std::string id = std::to_string(kPeer);

    // The player that joined before has left: its metadata goes with it.
    static const uint8_t goodbye[] = {NetworkMessage::DISCONNECT_MESSAGE, 0, 1, 1};
    service.dispatchPacket(kPeer, goodbye, sizeof goodbye);
    const NetworkMessage joined(NetworkMessage::JOINED_MESSAGE, size, data);
    service.dispatchPacket(kPeer, joined.getBytes(), joined.getLength());
    bool announced = false;
    while (const auto update = service.updates.poll())
        announced = announced || update->getKind() == OnlineServiceUpdate::PlayerJoined;

    const auto metadata = service.getPlayerMetadata(id);
    fuzzRequire(announced == (metadata != nullptr), "a player is announced exactly when its metadata was stored");
    const JoinedPlayer player = readJoinedPlayer(metadata.get());
    fuzzRequire(player.colour >= 2 && player.colour <= 9, "the colour is a tank colour");
    fuzzRequire(player.sameVersion == (player.version == lanVersionText()),
                "the player is taken exactly when it names this version");
    if (!metadata)
        fuzzRequire(player.name.empty() && player.colour == 2 && !player.sameVersion, "no metadata names nobody");

    auto record = std::make_unique<MatchModelRecord>();
    std::memset(record->players[3].name, 'X', sizeof record->players[3].name);
    setLanModelPlayer(*record, 3, player.name, player.colour);
    const char* name = record->players[3].name;
    const size_t length = strnlen(name, sizeof record->players[3].name);
    fuzzRequire(length < sizeof record->players[3].name, "the model's name ends inside its field");
    fuzzRequire(length <= 16 && player.name.compare(0, length, name) == 0,
                "the model holds at most 16 bytes of the name, as sent");
    return 0;
}
