/*
 * Path and reporting helpers for sound files. The extension functions share extensionDot, so they
 * agree on what an extension is, and the fault report picks its channel by looking at the disk.
 */
#include "soundFiles.h"

#include "WavFile.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"

#include <strings.h>
#include <sys/stat.h>

namespace {

// The position of the extension's dot, or npos.
size_t extensionDot(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "fx.v2/hit" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

} // namespace

bool soundFileExists(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts and a folder does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool hasSoundExtension(const std::string& path, const char* extension)
{
    const size_t dot = extensionDot(path);
    return dot != std::string::npos && strcasecmp(path.c_str() + dot + 1, extension) == 0;
}

std::string withSoundExtension(const std::string& path, const char* extension)
{
    const size_t dot = extensionDot(path);
    // "fx/hit.ogg" with ".wav" gives "fx/hit.wav".
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

void reportWaveFault(WavError error, const std::string& path)
{
    if (soundFileExists(path))
        cp_contentFault(path.c_str(), "%s: %s\n", wavErrorText(error), path.c_str());
    else
        cp_log("%s: %s\n", wavErrorText(error), path.c_str());
}
