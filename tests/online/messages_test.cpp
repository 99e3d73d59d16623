/*
 * Holds the messages that two games exchange to their exact bytes: one type byte, a two-byte
 * payload length with the high byte first, then the payload. Messages are built by the factory or
 * the make functions and compared through wire(), or parsed from hand-written bytes by
 * fromReceived() and fromStored(). The read functions then decode the payload, and give nothing
 * when its type or length does not fit. A command id travels beside the bytes and not in them, so
 * it is checked separately.
 */
#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "online/messages/matchMessages.h"

#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies header and payload together, since getLength() counts the three header bytes and
// getPayloadLength() does not.
Bytes wire(const NetworkMessage& message)
{
    return Bytes(message.getBytes(), message.getBytes() + message.getLength());
}

const NetworkMessageFactory& factory()
{
    return NetworkMessageFactory::instance();
}

} // namespace

TEST(NetworkMessage, FactoryMessagesHaveTheirWireForm)
{
    // The number given to the last two calls is a payload size and not a value: 5 yields five zero
    // bytes after the header. For the disconnect message it is the value, carried in a payload of
    // one byte.
    const std::pair<std::shared_ptr<NetworkMessage>, Bytes> cases[] = {
        {factory().makeLeftMessage(), {0x0E, 0x00, 0x00}},
        {factory().makeRequestStateMessage(), {0x05, 0x00, 0x00}},
        {factory().makeGameStartedMessage(), {0x0B, 0x00, 0x00}},
        {factory().makeDisconnectMessage(1), {0x09, 0x00, 0x01, 0x01}},
        {factory().makeJoinedMessage("{}"), {0x08, 0x00, 0x02, '{', '}'}},
        {factory().makePlayerMetadataMessage("ab"), {0x0C, 0x00, 0x02, 'a', 'b'}},
        {factory().makeGameDataMessage(5), {0x0D, 0x00, 0x05, 0, 0, 0, 0, 0}},
        {factory().makeNonSyncGameMessage(2), {0x0A, 0x00, 0x02, 0, 0}},
    };
    for (const auto& [message, bytes] : cases) {
        EXPECT_EQ(wire(*message), bytes) << int(bytes[0]);
        // Takes off the three header bytes: the joined message with "{}" is 5 bytes long and has a
        // payload of 2.
        EXPECT_EQ(message->getPayloadLength(), bytes.size() - 3);
        EXPECT_EQ(message->getType(), OnlineServiceCommand::NETWORK_MESSAGE);
        EXPECT_STREQ(message->name(), "Network Message");
    }
    // Too long to list byte by byte, so its sizes and type are checked instead: 18632 payload
    // bytes and 3 of header make 18635.
    const auto model = factory().makeAdvanceGameStateMessage(18632);
    EXPECT_EQ(model->getLength(), 18635u);
    EXPECT_EQ(wire(*model)[0], 3);
    EXPECT_EQ(model->getPayloadLength(), 18632);
}

TEST(NetworkMessage, TrackedMessagesGetFreshIdsAndUntrackedOnesNone)
{
    // Two messages alike in type and size must still be told apart by their ids.
    const auto first = factory().makeGameDataMessage(1);
    const auto second = factory().makeGameDataMessage(1);
    EXPECT_NE(first->getId(), second->getId());
    EXPECT_NE(first->getId(), kNoCommandId);
    EXPECT_EQ(factory().makeNonSyncGameMessage(9)->getId(), kNoCommandId);
    // The missing id comes with the message type, so building the message without the factory
    // makes no difference.
    EXPECT_EQ(NetworkMessage(NetworkMessage::NON_SYNC_GAME_MESSAGE).getId(), kNoCommandId);
}

TEST(NetworkMessage, PayloadsFitSixteenBitsOrAreRefused)
{
    // The limit covers the whole message, header included: 65535 less 3 leaves 65532 bytes of
    // payload, and one more throws.
    EXPECT_EQ(NetworkMessage(13, NetworkMessage::MAX_PAYLOAD_LENGTH).getLength(), 65535u);
    EXPECT_THROW(NetworkMessage(13, NetworkMessage::MAX_PAYLOAD_LENGTH + 1), std::length_error);
    EXPECT_THROW(factory().makeJoinedMessage(std::string(70000, 'x')), std::length_error);
}

TEST(NetworkMessage, ReceivedBuffersAreCheckedAndGetIdsOfTheirOwn)
{
    const Bytes tracked = {0x0D, 0x00, 0x01, 0x05};
    const auto received = NetworkMessage::fromReceived(tracked.data(), tracked.size());
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(wire(*received), tracked);
    EXPECT_NE(received->getId(), kNoCommandId);

    const Bytes untracked = {0x0A, 0x00, 0x02, 0x02, 0x32};
    EXPECT_EQ(NetworkMessage::fromReceived(untracked.data(), untracked.size())->getId(), kNoCommandId);

    // A stored message keeps the id it was saved under, whereas a received one is given its own.
    const CommandId storedId = {9, 9, 9};
    EXPECT_EQ(NetworkMessage::fromStored(tracked.data(), tracked.size(), storedId)->getId(), storedId);

    // Each of these must give a null pointer from both functions. The empty vector's data() may be
    // null, so the length has to be looked at before any byte is.
    const Bytes broken[] = {
        {},                       // nothing
        {0x0E, 0x00},             // no whole header
        {0x0D, 0x00, 0x02, 0x05}, // claims more than it holds
    };
    for (const Bytes& bytes : broken) {
        EXPECT_EQ(NetworkMessage::fromReceived(bytes.data(), bytes.size()), nullptr) << bytes.size();
        EXPECT_EQ(NetworkMessage::fromStored(bytes.data(), bytes.size(), storedId), nullptr) << bytes.size();
    }
    // A received buffer that holds more than its header claims is kept as it came, its payload
    // what the header says; the outbox holds only whole messages, so a stored one is damage.
    const Bytes longer = {0x0D, 0x00, 0x01, 0x10, 0x01, 0x02, 0x03, 0x04};
    const auto kept = NetworkMessage::fromReceived(longer.data(), longer.size());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(wire(*kept), longer);
    // For such a buffer the payload length is no longer the total less 3: here it is 1 of 8 bytes.
    EXPECT_EQ(kept->getPayloadLength(), 1);
    EXPECT_FALSE(readGameData(*kept).has_value()); // a pick needs 5 payload bytes: what follows is none
    EXPECT_EQ(NetworkMessage::fromStored(longer.data(), longer.size(), storedId), nullptr);
    // The header claims 65535 payload bytes, 65538 in all, and the buffer holds that and one more.
    // So the claim is met, and what refuses it is the total, which is above the 65535 a message
    // may have.
    Bytes tooLong(65539, 0);
    tooLong[1] = tooLong[2] = 0xFF;
    EXPECT_EQ(NetworkMessage::fromReceived(tooLong.data(), tooLong.size()), nullptr);
}

TEST(NetworkMessage, ScoresHaveTwoSlots)
{
    // Has to exist before setScore(), whose complaint goes to the log.txt read at the end.
    TempFolders folders;
    NetworkMessage message(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE);
    message.setScore(1, 250);
    EXPECT_EQ(message.getScore(0), 0);
    EXPECT_EQ(message.getScore(1), 250);
    // Slots are 0 and 1, so 2 is out of range: the call changes neither score and leaves a line in
    // the log.
    message.setScore(2, 99);
    EXPECT_EQ(message.getScore(0), 0);
    EXPECT_EQ(message.getScore(1), 250);
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("Tried to set score 2 but only slots for 2\n"), std::string::npos);
}

TEST(MatchMessages, AFireHintIsExactlyFortyOneBytesOfType15)
{
    FireHint hint;
    hint.round = 7;
    // Gives neighbouring bytes different values, so a shifted or reordered copy would show in the
    // comparison.
    for (size_t i = 0; i < hint.shot.size(); ++i)
        hint.shot[i] = uint8_t(i + 1);
    const auto message = makeFireHintMessage(hint);
    // 3 header bytes and 41 of payload.
    EXPECT_EQ(message->getLength(), 44u);
    EXPECT_EQ(message->payloadBytes()[0], 4);
    const auto read = readFireHint(*message);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->round, 7);
    EXPECT_EQ(read->shot, hint.shot);

    // One byte too few and one too many: the length must match exactly.
    for (size_t length : {40, 42}) {
        NetworkMessage other(NetworkMessage::GAME_PARTIAL_STATE_MESSAGE, length);
        EXPECT_FALSE(readFireHint(other)) << length;
    }
    // The right length under another message type is refused as well.
    EXPECT_FALSE(readFireHint(NetworkMessage(NetworkMessage::GAME_DATA_MESSAGE, 41)));
}

TEST(MatchMessages, GameDataValuesRoundTripInTheirLayouts)
{
    struct Case {
        GameData data;
        uint8_t type;
        size_t payload;
    };
    // The payload sizes include the leading kind byte. A move is that byte alone, a power or
    // weapon slot adds one byte, a pick adds four, and an angle adds four and then four more. The
    // negative angle and pick check that the sign survives.
    const Case cases[] = {
        {{GAME_DATA_ANGLE, -4500000}, NetworkMessage::NON_SYNC_GAME_MESSAGE, 9},
        {{GAME_DATA_POWER, 100}, NetworkMessage::NON_SYNC_GAME_MESSAGE, 2},
        {{GAME_DATA_WEAPON_SLOT, 9}, NetworkMessage::NON_SYNC_GAME_MESSAGE, 2},
        {{GAME_DATA_MOVE_LEFT, 0}, NetworkMessage::GAME_DATA_MESSAGE, 1},
        {{GAME_DATA_MOVE_RIGHT, 0}, NetworkMessage::GAME_DATA_MESSAGE, 1},
        {{GAME_DATA_SHOP_PICK, 3}, NetworkMessage::GAME_DATA_MESSAGE, 5},
        {{GAME_DATA_SHOP_AUTO_PICK, -2}, NetworkMessage::GAME_DATA_MESSAGE, 5},
    };
    for (const Case& c : cases) {
        const auto message = makeGameDataMessage(c.data);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getMessageType(), c.type) << int(c.data.kind);
        EXPECT_EQ(message->getPayloadLength(), c.payload) << int(c.data.kind);
        const auto read = readGameData(*message);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind, c.data.kind);
        EXPECT_EQ(read->value, c.data.value) << int(c.data.kind);
    }
    // A kind that has no layout gives a null pointer, not an empty message.
    EXPECT_EQ(makeGameDataMessage({99, 1}), nullptr);

    // The angle is big-endian, the shop's pick little-endian.
    const Bytes angle = {0x0A, 0x00, 0x09, 1, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0};
    EXPECT_EQ(readGameData(*NetworkMessage::fromReceived(angle.data(), angle.size()))->value, 0x01020304);
    const Bytes pick = {0x0D, 0x00, 0x05, 16, 0x01, 0x02, 0x03, 0x04};
    // The same four bytes as in the angle above, read from the other end.
    EXPECT_EQ(readGameData(*NetworkMessage::fromReceived(pick.data(), pick.size()))->value, 0x04030201);
}

TEST(MatchMessages, GameDataShorterThanItsKindNeedsReadsAsNothing)
{
    // Each row is a whole message by its header, so fromReceived() accepts it and the refusal
    // comes from readGameData(). The angle has a minimum length, while a pick fails at 4 bytes and
    // at 6.
    const Bytes refused[] = {
        {0x0A, 0x00, 0x00},                         // no sub-kind
        {0x0A, 0x00, 0x04, 1, 0, 0, 0},             // an angle needs more than 4 bytes
        {0x0A, 0x00, 0x01, 2},                      // a power needs its byte
        {0x0D, 0x00, 0x04, 16, 0, 0, 0},            // a pick is exactly 5 bytes
        {0x0D, 0x00, 0x06, 17, 0, 0, 0, 0, 0},
        {0x0E, 0x00, 0x01, 5},                      // not game data
    };
    for (const Bytes& bytes : refused) {
        const auto message = NetworkMessage::fromReceived(bytes.data(), bytes.size());
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(readGameData(*message)) << bytes.size();
    }
    // Five payload bytes are enough for an angle: the kind, then 0, 0, 0, 9, which reads as 9. The
    // four bytes that a sent angle carries after its value are not required.
    const Bytes shortAngle = {0x0A, 0x00, 0x05, 1, 0, 0, 0, 9};
    EXPECT_EQ(readGameData(*NetworkMessage::fromReceived(shortAngle.data(), shortAngle.size()))->value, 9);
}

TEST(MatchMessages, ReadyFlagsAndDisconnectReasons)
{
    // The flag byte is 5 and not 1, to show that a value other than 1 can also mean ready.
    const Bytes ready = {0x02, 0x00, 0x01, 0x05};
    const Bytes notReady = {0x02, 0x00, 0x01, 0x00};
    EXPECT_EQ(readReadyFlag(*NetworkMessage::fromReceived(ready.data(), ready.size())), true);
    EXPECT_EQ(readReadyFlag(*NetworkMessage::fromReceived(notReady.data(), notReady.size())), false);
    // With no payload there is no flag byte to read, and the answer must not come out as ready.
    EXPECT_FALSE(readReadyFlag(NetworkMessage(NetworkMessage::READY_MESSAGE)));
    EXPECT_EQ(readDisconnectReason(*factory().makeDisconnectMessage(1)), 1);
    // Likewise a disconnect message without its reason byte must yield no reason, where the one
    // above carries reason 1.
    EXPECT_FALSE(readDisconnectReason(NetworkMessage(NetworkMessage::DISCONNECT_MESSAGE)));
}
