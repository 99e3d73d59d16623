// Match messages from a peer, the outbox or the backend. Properties: a buffer becomes a message
// exactly when it holds the payload its header claims, and the message keeps all its bytes; only
// untracked messages go without an id; each payload reader takes only the lengths its kind
// needs, and what it reads builds a message that reads back the same.
#include "online/messages/NetworkMessage.h"
#include "online/messages/matchMessages.h"

#include "fuzz/fuzzing.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto message = NetworkMessage::fromReceived(data, size);
    const bool holds = size >= 3 && size - 3 <= NetworkMessage::MAX_PAYLOAD_LENGTH &&
                       size_t((data[1] << 8) | data[2]) <= size - 3;
    fuzzRequire((message != nullptr) == holds, "a buffer is a message exactly when it holds the payload its header claims");
    if (!message)
        return 0;
    fuzzRequire(message->getLength() == size && std::memcmp(message->getBytes(), data, size) == 0,
                "a message keeps the bytes it was made of");
    fuzzRequire((message->getId() == kNoCommandId) == (data[0] == NetworkMessage::NON_SYNC_GAME_MESSAGE),
                "only untracked messages go without an id");

    if (const auto hint = readFireHint(*message)) {
        fuzzRequire(message->getPayloadLength() == FIRE_HINT_PAYLOAD_SIZE, "a fire hint is 41 bytes");
        const auto again = readFireHint(*makeFireHintMessage(*hint));
        fuzzRequire(again && again->round == hint->round && again->shot == hint->shot, "a fire hint reads back");
    }
    if (const auto gameData = readGameData(*message)) {
        if (const auto rebuilt = makeGameDataMessage(*gameData)) {
            const auto again = readGameData(*rebuilt);
            fuzzRequire(again && again->kind == gameData->kind && again->value == gameData->value,
                        "game data reads back");
        }
    }
    if (const auto ready = readReadyFlag(*message))
        fuzzRequire(message->getPayloadLength() >= 1, "a ready flag is read from its byte");
    if (const auto reason = readDisconnectReason(*message))
        fuzzRequire(*reason == message->payloadBytes()[0], "a disconnect reason is its byte");
    return 0;
}
