/*
 * Finds a picture's width and height without decoding its pixels. PNG is tried first whatever the
 * extension; a BMP or Targa file is then opened for its first bytes, which go to the header reader
 * of its codec.
 */
#include "pictureSize.h"

#include "core/pathnames.h"
#include "graphics/images/imageCodecs.h"
#include "platform/files/cp_file.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_png.h"

#include <cstdio>
#include <strings.h>

bool readPictureSize(const char* path, int64_t& width, int64_t& height)
{
    if (!path)
        return false;
    int pngWidth = 0, pngHeight = 0;
    if (cp_readPNGSize(path, pngWidth, pngHeight)) {
        width = pngWidth;
        height = pngHeight;
        return true;
    }
    const std::string extension = getFileExtension(path);
    const bool bmp = strcasecmp(extension.c_str(), ".bmp") == 0;
    const bool tga = strcasecmp(extension.c_str(), ".tga") == 0;
    if (!bmp && !tga)
        return false;
    // Enough for the 54 bytes that bmpHeaderSize needs at most; a shorter file passes its real
    // length on.
    uint8_t head[64];
    FILE* file = cp_openRegularFile(cp_path(path).c_str(), CP_READ_FILE_LIMIT);
    if (!file)
        return false;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return bmp ? bmpHeaderSize(head, got, width, height) : tgaHeaderSize(head, got, width, height);
}
