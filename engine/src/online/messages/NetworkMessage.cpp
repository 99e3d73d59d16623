#include "NetworkMessage.h"

#include "online/messages/bigEndian.h"
#include "platform/cp_log.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

CommandId idForType(uint8_t type)
{
    return type == NetworkMessage::NON_SYNC_GAME_MESSAGE ? kNoCommandId : newCommandId();
}

// A header, a length that fits the 16 bits the whole buffer's length is held in, and at least
// the payload the header claims: every reader goes by the header's claim, so bytes beyond it are
// never read, whereas a claim beyond the buffer would have them read past its end.
bool holdsItsPayload(const uint8_t* bytes, size_t length)
{
    return bytes && length >= NetworkMessage::HEADER_SIZE &&
           length - NetworkMessage::HEADER_SIZE <= NetworkMessage::MAX_PAYLOAD_LENGTH &&
           getBigEndian16(bytes + 1) <= length - NetworkMessage::HEADER_SIZE;
}

// The outbox only ever stores messages this device built, whose header gives the whole length:
// a row that holds anything else was damaged since.
bool isWholeMessage(const uint8_t* bytes, size_t length)
{
    return holdsItsPayload(bytes, length) && getBigEndian16(bytes + 1) == length - NetworkMessage::HEADER_SIZE;
}

} // namespace

NetworkMessage::NetworkMessage(uint8_t type, size_t payloadLength, const uint8_t* payload)
    : NetworkMessage(type, payloadLength)
{
    if (payloadLength > 0)
        std::memcpy(payloadBytes(), payload, payloadLength);
}

NetworkMessage::NetworkMessage(uint8_t type, size_t payloadLength)
    : OnlineServiceCommand(NETWORK_MESSAGE, idForType(type))
{
    if (payloadLength > MAX_PAYLOAD_LENGTH)
        throw std::length_error("a message payload of " + std::to_string(payloadLength) + " bytes");
    bytes.assign(HEADER_SIZE + payloadLength, 0);
    bytes[0] = type;
    putBigEndian16(&bytes[1], uint16_t(payloadLength));
}

NetworkMessage::NetworkMessage(uint8_t type) : NetworkMessage(type, 0) {}

NetworkMessage::NetworkMessage(Wire, const uint8_t* whole, size_t length, const CommandId& id)
    : OnlineServiceCommand(NETWORK_MESSAGE, id), bytes(whole, whole + length)
{
}

std::shared_ptr<NetworkMessage> NetworkMessage::fromReceived(const uint8_t* bytes, size_t length)
{
    if (!holdsItsPayload(bytes, length))
        return nullptr;
    return std::shared_ptr<NetworkMessage>(new NetworkMessage(Wire{}, bytes, length, idForType(bytes[0])));
}

std::shared_ptr<NetworkMessage> NetworkMessage::fromStored(const uint8_t* bytes, size_t length, const CommandId& id)
{
    if (!isWholeMessage(bytes, length))
        return nullptr;
    return std::shared_ptr<NetworkMessage>(new NetworkMessage(Wire{}, bytes, length, id));
}

uint16_t NetworkMessage::getPayloadLength() const
{
    return getBigEndian16(&bytes[1]);
}

void NetworkMessage::renewId()
{
    setId(idForType(getMessageType()));
}

void NetworkMessage::setScore(uint32_t slot, int32_t value)
{
    if (slot >= 2) {
        cp_log("Tried to set score %d but only slots for %d\n", int(slot), 2);
        return;
    }
    score[slot] = value;
}
