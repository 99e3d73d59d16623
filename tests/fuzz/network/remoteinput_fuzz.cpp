// Records of remote input forwarding as another machine sends them: the first four bytes give
// the receiving screen's width and height (16 bits each), the rest is read as 32-byte records.
// Properties: only event types 1 to 10 come out; a key event has a key the sender's table
// knows and sends back the same wire code; a character is a Unicode scalar value; key and
// character events carry only the game's modifier bits; pointer positions sent back stay
// within one ten-thousandth step of what arrived.
#include "platform/net/remoteInputRecord.h"

#include "fuzz/fuzzing.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int width = data[0] | (data[1] << 8);
    const int height = data[2] | (data[3] << 8);
    const int32_t modifierBits = CP_MOD_SHIFT | CP_MOD_CONTROL | CP_MOD_ALT | CP_MOD_NUMLOCK | CP_MOD_CAPSLOCK;
    for (size_t at = 4; at + kRemoteRecordSize <= size; at += kRemoteRecordSize) {
        RemoteRecord record;
        std::copy(data + at, data + at + kRemoteRecordSize, record.begin());
        CP_EVENT event = {};
        if (!decodeRemoteEvent(record, width, height, &event))
            continue;
        fuzzRequire(event.type >= CP_EVENT_KEYDOWN && event.type <= CP_EVENT_TOUCHUP, "only input events come in");
        if (event.type == CP_EVENT_KEYDOWN || event.type == CP_EVENT_KEYUP || event.type == CP_EVENT_CHAR) {
            fuzzRequire((event.mods & ~modifierBits) == 0, "only the game's modifier bits");
            if (event.type != CP_EVENT_CHAR) {
                fuzzRequire(event.code > 0 && event.code < 256, "a key event has a key");
                fuzzRequire(remoteWireKey(event.code) == record[1], "the key goes back as it came");
            } else {
                const uint32_t c = cp_eventChar(event);
                fuzzRequire(c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF), "a character is a character");
            }
            continue;
        }
        if (width > 0 && width <= 10000) {
            // What the receiver makes of a position, sent on again, is the position again
            // (positions beyond the 16 bits were held at its edge).
            const int scaled = int16_t(uint16_t(record[9] | (record[10] << 8)));
            if (std::abs(int64_t(scaled) * width / 10000) < INT16_MAX) {
                const int back = scaleToRemote(event.x, width);
                fuzzRequire(std::abs(back - scaled) <= 10000 / width + 1, "positions survive the trip");
            }
        }
    }
    return 0;
}
