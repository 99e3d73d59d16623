/*
 * Saves a picture as a PNG file in the user's pictures folder, the one share target served.
 * cp_share checks the target and the picture, makes the folder, picks a file name from the local
 * time and writes the file. A failed step logs a line and returns false with savedPath untouched.
 */
#include "cp_share.h"

#include "cp_log.h"
#include "platform/files/cp_path.h"
#include "platform/files/cp_png.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    // stat succeeds for a folder as well as for a file, so either makes a name count as taken.
    return ::stat(path.c_str(), &st) == 0;
}

// "Kelvador 2026-12-14 02.30.05.png", with " (2)", " (3)" ... when that name is taken.
std::string newPictureName(const std::string& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "Kelvador %Y-%m-%d %H.%M.%S", &local);
    std::string path = folder + "/" + stamp + ".png";
    // With the plain name and " (2)" both taken, the second pass builds " (3)", and the loop ends
    // when that one is not found.
    for (int n = 2; exists(path) && n < 1000; ++n)
        path = folder + "/" + stamp + " (" + std::to_string(n) + ").png";
    return path;
}

} // namespace

bool cp_shareSupported(const char* target)
{
    return target && std::strcmp(target, "cameraroll") == 0;
}

bool cp_share(const char* target, const char* text, const char* url, const CP_SHARE_IMAGE* image,
              std::string* savedPath)
{
    (void)text;
    (void)url;
    if (!cp_shareSupported(target)) {
        cp_log("Share: %s is not available on this platform\n", target ? target : "(none)");
        return false;
    }
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) {
        cp_log("Share: no picture to save\n");
        return false;
    }
    // The result of mkdir is not looked at: it fails whenever the folder is already there.
    const std::string folder = cp_picturesFolder();
    ::mkdir(folder.c_str(), 0755);
    const std::string path = newPictureName(folder);
    if (!cp_savePNG(path.c_str(), image->width, image->height, image->pitch, image->format, image->pixels, nullptr)) {
        cp_log("Share: the picture could not be saved as %s\n", path.c_str());
        return false;
    }
    cp_log("Share: picture saved as %s\n", path.c_str());
    if (savedPath)
        *savedPath = path;
    return true;
}
