#include "PixelRing.h"

bool markPixelOnce(PixelRing& ring, int x, int y)
{
    const int32_t kx = x == 0 ? 0x7FFFFFFF : x;
    const int32_t ky = y == 0 ? 0x7FFFFFFF : y;
    if (!ring.pixels || ring.capacity < 1)
        return false;
    for (int32_t i = 0; i < ring.capacity; ++i)
        if (ring.pixels[i].x == kx && ring.pixels[i].y == ky)
            return false;
    // A next index the ring cannot hold (a record not zero-filled) starts again at slot 0.
    if (ring.next < 0 || ring.next >= ring.capacity)
        ring.next = 0;
    ring.pixels[ring.next] = {kx, ky};
    ring.next = ring.next + 1 == ring.capacity ? 0 : ring.next + 1;
    return true;
}
