// The receiving side of remote input forwarding: it accepts one sender at a time and keeps the
// records it receives in a lock-free queue of kCapacity records, which the frame loop empties
// once a pass into the input ring. Records that mean nothing here (remoteInputRecord.h) are
// dropped, and so are records while the queue is full.
//
// Whoever can reach the port types into the game, so only developer runs (--debug) listen,
// on the address the developer names (127.0.0.1 unless told otherwise), and while it listens
// the debug console keeps its file and script commands away from what is typed. The network
// work runs on the listener's own I/O thread; Poll is for the game thread.
#pragma once

#include "platform/input/cp_event.h"

#include <memory>
#include <string>

class EventListener {
public:
    static constexpr size_t kCapacity = 512;

    EventListener();
    ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // Listens on the IP address (a literal, no name is looked up) and port ("0": the system
    // picks one); logs "EventListener: listening on ADDRESS:PORT". False with the reason in
    // the log when it cannot.
    bool Listen(const char* address, const char* port);
    void Stop();
    bool IsListening() const;
    // The port listened on, 0 when not listening.
    int GetPort() const;
    // The oldest received event that means something on this screen; false when none waits.
    bool Poll(CP_EVENT* event);

    struct Service;

private:
    std::shared_ptr<Service> service;
};

EventListener& getEventListener();
