// Every thread of the game and the engine is started here. A system short of memory or of
// threads (a data limit, a full process table) gives none: the start says so in the log and
// returns false, and each caller goes on its documented way without the thread. A start never
// throws, so a want of threads never ends the game.
#pragma once

#include <new>
#include <system_error>
#include <thread>
#include <utility>

// Starts `body` on `thread`; false, with a log line naming `purpose`, when none starts. The
// body is moved into the thread only when the thread starts: what it owns is lost otherwise,
// so a caller that needs it back keeps a share of it.
template <class Body>
bool cp_startThread(std::thread& thread, const char* purpose, Body&& body);

// The same for a thread nobody waits for.
template <class Body>
bool cp_startDetachedThread(const char* purpose, Body&& body);

// From now on every start fails as a system without threads fails it (true), or starts again
// (false): how the callers' ways on without a thread are seen.
void cp_refuseThreadStarts(bool refuse);

// Whether starts are refused now; a refused start, said in the log.
bool cp_threadStartsRefused();
void cp_noteThreadNotStarted(const char* purpose, const char* reason);

template <class Body>
bool cp_startThread(std::thread& thread, const char* purpose, Body&& body)
{
    if (cp_threadStartsRefused()) {
        cp_noteThreadNotStarted(purpose, "thread starts are refused");
        return false;
    }
    try {
        thread = std::thread(std::forward<Body>(body));
        return true;
    } catch (const std::system_error& error) {
        cp_noteThreadNotStarted(purpose, error.what());
    } catch (const std::bad_alloc&) {
        cp_noteThreadNotStarted(purpose, "no memory for its state");
    }
    return false;
}

template <class Body>
bool cp_startDetachedThread(const char* purpose, Body&& body)
{
    std::thread thread;
    if (!cp_startThread(thread, purpose, std::forward<Body>(body)))
        return false;
    thread.detach();
    return true;
}
