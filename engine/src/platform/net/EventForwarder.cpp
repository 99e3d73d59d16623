/*
 * Sends input events to another machine over TCP. Send filters an event on the game thread and
 * posts a copy to the connection's I/O context; there Queue encodes it and WriteOldest writes the
 * records one after another. The connection's queue and its connected flag belong to the I/O
 * thread and need no lock, while the running flag is atomic because both threads use it. Each Stop
 * replaces the whole connection, so a Connect always starts from a fresh one.
 */
#include "EventForwarder.h"

#include "remoteInputRecord.h"

#include "platform/cp_app.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/display/cp_screen.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <deque>
#include <exception>
#include <thread>

using boost::asio::ip::tcp;

// The I/O thread's connection. Its handlers point at it without owning it: the forwarder
// stops and joins the thread before it lets a connection go.
struct EventForwarder::Connection {
    // Declared first, so it is destroyed last: the socket, resolver and timer below are built on
    // it.
    boost::asio::io_context io;
    tcp::socket socket{io};
    tcp::resolver resolver{io};
    boost::asio::steady_timer keepAlive{io};
    std::thread thread;
    std::atomic<bool> running{false};
    // I/O thread only.
    bool connected = false;
    // The front record is the buffer of the write in progress. Appending to a deque leaves
    // references to its elements valid, so Queue may add records meanwhile.
    std::deque<RemoteRecord> outgoing;
    bool overflowSaid = false;

    // Ends run() and with it the I/O thread's work; the thread itself is joined by the next Stop.
    void Fail()
    {
        running = false;
        io.stop();
    }

    // Keeps the I/O service busy while idle.
    void ArmKeepAlive()
    {
        // Without a pending timer, run() would return as soon as the connection was made with
        // nothing to write, and Send drops events once the context has stopped.
        keepAlive.expires_after(std::chrono::seconds(5));
        keepAlive.async_wait([this](const boost::system::error_code&) { ArmKeepAlive(); });
    }

    // Only one write may be under way, or the bytes of two records could mix on the stream. The
    // handler starts the next one itself until the queue is empty.
    void WriteOldest()
    {
        boost::asio::async_write(socket, boost::asio::buffer(outgoing.front()),
                                 [this](const boost::system::error_code& error, size_t) {
                                     if (error) {
                                         cp_log("EventForwarder: Write failed - %s\n", error.message().c_str());
                                         Fail();
                                         return;
                                     }
                                     // Removed only now, since the write was reading from this
                                     // record.
                                     outgoing.pop_front();
                                     if (!outgoing.empty())
                                         WriteOldest();
                                 });
    }

    void Queue(const CP_EVENT& event, int width, int height)
    {
        try {
            int unknownKey = 0;
            const RemoteRecord record = encodeRemoteEvent(event, width, height, &unknownKey);
            if (unknownKey)
                cp_log("Unknown CP_KEY: %i\n", unknownKey);
            // The record being written counts too: with 4096 held, the next event is dropped, and
            // only the first drop of a connection is logged.
            if (outgoing.size() >= kMaxQueued) {
                if (!overflowSaid)
                    cp_log("EventForwarder: the receiver does not keep up; events are dropped\n");
                overflowSaid = true;
                return;
            }
            // If records were already waiting, the running write's handler will reach this one;
            // before the connection is made, the connect handler starts the first write.
            const bool wasEmpty = outgoing.empty();
            outgoing.push_back(record);
            if (wasEmpty && connected)
                WriteOldest();
        } catch (const std::exception& error) {
            cp_log("EventForwarder: Error writing - %s\n", error.what());
            Fail();
        }
    }
};

EventForwarder::EventForwarder() : connection(std::make_shared<Connection>())
{
}

EventForwarder::~EventForwarder()
{
    Stop();
}

bool EventForwarder::Connect(const char* host, const char* port)
{
    cp_assertGameThread("EventForwarder::Connect");
    Stop();
    Connection* c = connection.get();
    try {
        // This resolves synchronously, so the game thread waits here for the name lookup; a
        // failure throws to the catch below.
        const tcp::resolver::results_type addresses = c->resolver.resolve(host ? host : "", port ? port : "");
        boost::asio::async_connect(c->socket, addresses,
                                   [c](const boost::system::error_code& error, const tcp::endpoint&) {
                                       if (error) {
                                           cp_log("Connect failed: %s\n", error.message().c_str());
                                           c->Fail();
                                           return;
                                       }
                                       if (!c->outgoing.empty())
                                           c->WriteOldest();
                                       c->connected = true;
                                   });
        c->ArmKeepAlive();
        // Set before the thread starts: a connect handler that fails at once clears it, and
        // setting it afterwards would hide that failure.
        c->running = true;
        const bool started = cp_startThread(c->thread, "remote input forwarder thread", [c] {
            if (c->io.stopped())
                c->io.restart();
            c->io.run();
        });
        if (!started) {
            c->running = false;
            return false;
        }
    } catch (const std::exception& error) {
        cp_log("Unable to connect: %s\n", error.what());
        c->running = false;
        return false;
    }
    return true;
}

void EventForwarder::Stop()
{
    // The order matters: stopping makes run() return, the join waits for the last handler, and
    // only then may the connection those handlers point at be replaced.
    connection->io.stop();
    if (connection->thread.joinable())
        connection->thread.join();
    connection->io.restart();
    connection = std::make_shared<Connection>();
}

bool EventForwarder::IsRunning() const
{
    return connection->running;
}

void EventForwarder::Send(const CP_EVENT& event)
{
    cp_assertGameThread("EventForwarder::Send");
    const bool keyEvent = event.type == CP_EVENT_KEYDOWN || event.type == CP_EVENT_KEYUP;
    if (keyEvent && event.code == stopKey)
        return;
    // An idle connection runs no I/O thread: what it queued would pile up unsent.
    Connection* c = connection.get();
    if (!c->running || c->io.stopped())
        return;
    // Key releases are held back as well as presses and characters; pointer and other events still
    // go out.
    if ((keyEvent || event.type == CP_EVENT_CHAR) && passwordFocused && passwordFocused())
        return;
    // The screen size is read here on the game thread and travels with the event to the encoder.
    const int width = cp_getScreenWidth();
    const int height = cp_getScreenHeight();
    boost::asio::post(c->io, [c, event, width, height] { c->Queue(event, width, height); });
}

EventForwarder& getEventForwarder()
{
    static EventForwarder forwarder;
    return forwarder;
}
