#include "platform/net/cp_byteOrder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// What goes on the wire is the big-endian bytes, whatever the machine's own order.
TEST(ByteOrder, ValuesTravelBigEndian)
{
    const uint32_t wire = cp_htonl(0x01020304u);
    unsigned char bytes[4];
    std::memcpy(bytes, &wire, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(cp_ntohl(cp_htonl(0xDEADBEEFu)), 0xDEADBEEFu);

    const struct {
        uint32_t in;
        int16_t out;
    } shorts[] = {
        {0x0001, 256}, {0x0080, -32768}, {0x00FF, -256}, {0x1234, 0x3412},
        {0xABCD0102, 0x0201}, // only the low 16 bits count
    };
    for (const auto& c : shorts) {
        EXPECT_EQ(cp_ntohs(c.in), c.out) << std::hex << c.in;
        EXPECT_EQ(cp_htons(c.in), c.out) << std::hex << c.in;
    }
}

} // namespace
