// Inputs that are a row of match messages as the peer transport delivers them: [type][payload
// length, 16 bits big-endian][payload], the last one cut where the input ends. Each message
// becomes the update the transport would post for its type.
#pragma once

#include "online/channel/OnlineServiceUpdate.h"
#include "online/messages/NetworkMessage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

// The update a received message of that type makes for a match or a shop; none for the rest.
inline std::shared_ptr<OnlineServiceUpdate> peerUpdateOf(const std::shared_ptr<NetworkMessage>& message)
{
    if (!message)
        return nullptr;
    switch (message->getMessageType()) {
    case NetworkMessage::ADVANCE_GAME_STATE_MESSAGE:
    case NetworkMessage::GAME_PARTIAL_STATE_MESSAGE:
        return std::make_shared<OnlineServiceUpdate>(onlineupdate::GameModelSyncUpdate{message});
    case NetworkMessage::NON_SYNC_GAME_MESSAGE:
    case NetworkMessage::GAME_DATA_MESSAGE:
        return std::make_shared<OnlineServiceUpdate>(onlineupdate::NonSyncGameUpdate{message});
    default: return nullptr;
    }
}

// Calls each(update or none) for at most `most` messages of the input, in order.
template <class Each>
void forEachPeerMessage(const uint8_t* data, size_t size, size_t most, Each each)
{
    size_t at = 0;
    for (size_t count = 0; at < size && count < most; ++count) {
        const size_t claimed = at + 3 <= size ? size_t(data[at + 1]) << 8 | data[at + 2] : 0;
        const size_t length = std::min(size - at, 3 + claimed);
        each(peerUpdateOf(NetworkMessage::fromReceived(data + at, length)));
        at += length;
    }
}
