// Sharing a picture of the match. The handheld platform hands it to a share sheet or a social
// network; this desktop has neither, and its camera roll is the user's pictures folder.
#pragma once

#include "platform/display/PixelFormat.h"

#include <string>

// Pixels of a picture, top row first.
struct CP_SHARE_IMAGE {
    const void* pixels;
    int width;
    int height;
    int pitch;
    PixelFormat format;
};

// Whether the target ("sheet", "facebook", "twitter" or "cameraroll") exists here: only
// "cameraroll" does.
bool cp_shareSupported(const char* target);

// Shares the text, the URL (or null) and the picture (or null) with the target. "cameraroll"
// saves the picture as a new PNG file in the pictures folder (created when missing) and
// ignores the text and URL; the file's path goes to savedPath when that is not null. False,
// with a log line, for a target that does not exist here, a missing picture or a failed save.
bool cp_share(const char* target, const char* text, const char* url, const CP_SHARE_IMAGE* image,
              std::string* savedPath = nullptr);
