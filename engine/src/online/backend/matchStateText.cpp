#include "matchStateText.h"

#include "core/formats/base64.h"
#include "online/messages/NetworkMessage.h"
#include "platform/cp_log.h"
#include "platform/files/cp_gzip.h"

namespace {

// What a stored state inflates into at most: more than a message can carry, so a longer one
// is told apart from one that fits.
constexpr int kInflateBuffer = 131072;

} // namespace

std::string matchStateText(const NetworkMessage& message)
{
    const int length = int(message.getPayloadLength());
    std::vector<uint8_t> packed(size_t(length * 1.15) + 64);
    const int written = cp_compress(message.payloadBytes(), length, packed.data(), int(packed.size()));
    if (written < 0)
        return base64Encode(message.payloadBytes(), size_t(length));
    return base64Encode(packed.data(), size_t(written));
}

std::vector<uint8_t> matchStateBytes(const std::string& text)
{
    const std::string decoded = base64Decode(text);
    std::vector<uint8_t> buffer(kInflateBuffer);
    const int inflated = cp_uncompress(decoded.data(), int(decoded.size()), buffer.data(), int(buffer.size()));
    if (inflated >= 0)
        buffer.resize(size_t(inflated));
    else
        buffer.assign(decoded.begin(), decoded.end());
    if (buffer.size() > NetworkMessage::MAX_PAYLOAD_LENGTH) {
        cp_log("Parse: a stored state of %d bytes is too long for a message; refused\n", int(buffer.size()));
        buffer.clear();
    }
    return buffer;
}
