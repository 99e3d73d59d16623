// The largest picture any reader decodes, whatever its format: a side of 16384 pixels and
// 256 MiB of decoded pixels. Each reader checks the size its header gives against these before
// it allocates anything, so a small file that claims a huge picture costs nothing.
#pragma once

#include <cstdint>

constexpr int64_t CP_MAX_PICTURE_SIDE = 16384;
constexpr uint64_t CP_MAX_PICTURE_BYTES = uint64_t(256) << 20;

inline bool cp_pictureFits(int64_t width, int64_t height, int64_t bytesPerPixel)
{
    return width >= 1 && height >= 1 && width <= CP_MAX_PICTURE_SIDE && height <= CP_MAX_PICTURE_SIDE &&
           bytesPerPixel >= 1 && uint64_t(width) * uint64_t(height) * uint64_t(bytesPerPixel) <= CP_MAX_PICTURE_BYTES;
}
