// Remote input forwarding, for testing on a second machine: once a developer connects it to a
// host, every input event the frame loop takes is also sent there as a 32-byte record
// (remoteInputRecord.h) over TCP, before the game handles it. The network work runs on the
// forwarder's own I/O thread; Send only hands the event over.
//
// It sends every keystroke in clear, so only developer runs (--debug) connect it, and while a
// password field has the keyboard no key or character event leaves the machine. A connection
// goes idle -> connecting -> connected and ends on any failure; it never reconnects by itself.
// Game thread only, but for the I/O thread it owns.
#pragma once

#include "platform/input/cp_event.h"

#include <atomic>
#include <memory>

class EventForwarder {
public:
    EventForwarder();
    ~EventForwarder();
    EventForwarder(const EventForwarder&) = delete;
    EventForwarder& operator=(const EventForwarder&) = delete;

    // Stops any earlier connection, resolves the host and port, starts connecting and starts
    // the I/O thread. False with "Unable to connect: ..." in the log when that fails; a
    // connection that fails later logs "Connect failed: ..." and stops.
    bool Connect(const char* host, const char* port);
    // Stops the I/O thread (records not yet written are dropped) and makes a fresh, idle
    // connection.
    void Stop();
    // Key events of this key are never sent (the Event Forwarder tool sets F4, its stop key).
    void SetStopKey(int key) { stopKey = key & 0xff; }
    bool IsRunning() const;
    // Sends a copy of the event while the connection runs (queued while it connects); drops it
    // otherwise, and drops key and character events while the password query says yes.
    void Send(const CP_EVENT& event);

    // Asked before every key and character event: true while a password field has the
    // keyboard. The text layer installs it (null: never).
    void SetPasswordQuery(bool (*query)()) { passwordFocused = query; }

    // Records waiting to be written at most; beyond it events are dropped.
    static constexpr size_t kMaxQueued = 4096;

    struct Connection;

private:
    std::shared_ptr<Connection> connection;
    std::atomic<int> stopKey{0};
    bool (*passwordFocused)() = nullptr;
};

EventForwarder& getEventForwarder();
