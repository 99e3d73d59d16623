// Packets of the accepted LAN peer, as the peer transport's service thread reads them.
// Properties: any bytes are dispatched or dropped without throwing; model and game-data updates
// carry the very message; metadata is stored only when it is JSON of bounded length, and an
// earlier one survives a bad one; only a left message disconnects its sender.
#include "online/lan/ENetOnlineService.h"
#include "online/messages/NetworkMessage.h"

#include "fuzz/fuzzing.h"

#include <boost/property_tree/ptree.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzFolders();
    static ENetOnlineService service(2, 7, 3, 0, 2);
    constexpr uint32_t kPeer = 4242;
    static const uint8_t metadata[] = {NetworkMessage::JOINED_MESSAGE, 0, 12, '{', '"', 'n', 'a', 'm', 'e', '"',
                                       ':', '"', 'P', '"', '}'};
    service.dispatchPacket(kPeer, metadata, sizeof metadata);
    while (service.updates.poll()) {
    }

    const bool leaves = service.dispatchPacket(kPeer, data, size);
    const auto message = NetworkMessage::fromReceived(data, size);
    fuzzRequire(!leaves || (message && message->getMessageType() == NetworkMessage::LEFT_MESSAGE),
                "only a left message disconnects its sender");
    while (const auto update = service.updates.poll()) {
        fuzzRequire(message != nullptr, "a malformed message posts nothing");
        const int32_t kind = update->getKind();
        if (kind == OnlineServiceUpdate::GameModelSyncUpdate || kind == OnlineServiceUpdate::NonSyncGameUpdate) {
            const auto carried = update->message();
            fuzzRequire(carried && carried->getLength() == size, "a game update carries the whole message");
        }
    }
    const auto tree = service.getPlayerMetadata(std::to_string(kPeer));
    const bool disconnected = message && message->getMessageType() == NetworkMessage::DISCONNECT_MESSAGE;
    fuzzRequire(disconnected || tree != nullptr, "metadata stays unless the peer said goodbye");
    return 0;
}
