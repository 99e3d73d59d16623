/*
 * Turns OpenAL's pending error into a log line and a yes-or-no answer. OpenAL holds an error until
 * it is read, so a failure left unchecked earlier is reported by the next check, under that
 * check's text.
 */
#include "alErrors.h"

#include "platform/cp_log.h"

#include <AL/al.h>

bool alFailed(const char* text)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    cp_log("OpenAL: %s (%d)\n", text, int(error));
    return true;
}

bool alFailedForFile(const char* file, const char* text)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    cp_log("OpenAL: for file %s, %s (%d)\n", file, text, int(error));
    return true;
}

bool alFailedForSource(unsigned source, const char* text)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    cp_log("OpenAL: source %u: %s (%d)\n", source, text, int(error));
    return true;
}
