/*
 * Turns typed arguments into finished match messages, leaving the header and the id to the
 * NetworkMessage constructor. Text builders copy a string's bytes into the payload, bare ones
 * produce just the header, and sized ones return a zeroed payload that the caller has to fill
 * before sending. An oversized text or length is not caught here: the constructor's
 * std::length_error reaches the caller.
 */
#include "NetworkMessageFactory.h"

#include "online/messages/NetworkMessage.h"

#include <algorithm>

namespace {

// The length counts bytes, not characters: "{}" gives a 2-byte payload in a 5-byte buffer.
std::shared_ptr<NetworkMessage> textMessage(uint8_t type, const std::string& text)
{
    return std::make_shared<NetworkMessage>(type, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
}

} // namespace

// Searches the list because the values have gaps: 4 and 7 lie inside the range but are not message
// types.
bool NetworkMessageFactory::isMessageType(uint8_t type)
{
    return std::find(MESSAGE_TYPES.begin(), MESSAGE_TYPES.end(), type) != MESSAGE_TYPES.end();
}

NetworkMessageFactory& NetworkMessageFactory::instance()
{
    static NetworkMessageFactory factory;
    return factory;
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeJoinedMessage(const std::string& metadata) const
{
    return textMessage(NetworkMessage::JOINED_MESSAGE, metadata);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makePlayerMetadataMessage(const std::string& metadata) const
{
    return textMessage(NetworkMessage::PLAYER_METADATA_MESSAGE, metadata);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeLeftMessage() const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::LEFT_MESSAGE);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeRequestStateMessage() const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::REQUEST_STATE_MESSAGE);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeGameStartedMessage() const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::GAME_STARTED_MESSAGE);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeDisconnectMessage(uint8_t reason) const
{
    // The address of the parameter is enough, as the constructor copies the byte before this call
    // returns.
    return std::make_shared<NetworkMessage>(NetworkMessage::DISCONNECT_MESSAGE, 1, &reason);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeNonSyncGameMessage(size_t length) const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::NON_SYNC_GAME_MESSAGE, length);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeGameDataMessage(size_t length) const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::GAME_DATA_MESSAGE, length);
}

std::shared_ptr<NetworkMessage> NetworkMessageFactory::makeAdvanceGameStateMessage(size_t length) const
{
    return std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, length);
}
