/*
 * Accepts a sender over TCP and turns its records back into input events. On the I/O thread Accept
 * and Read take turns: records are read until the peer goes, then the next peer is awaited. They
 * cross to the polling thread through a lock-free queue, and Poll decodes them there. Listen
 * builds a complete service before publishing it, and Stop takes it down.
 */
#include "EventListener.h"

#include "remoteInputRecord.h"

#include "platform/cp_log.h"
#include "platform/cp_thread.h"
#include "platform/display/cp_screen.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/lockfree/spsc_queue.hpp>
#include <exception>
#include <thread>

using boost::asio::ip::tcp;

// The I/O thread's side. Its handlers point at it without owning it: the listener stops and
// joins the thread before it lets a service go.
struct EventListener::Service {
    boost::asio::io_context io;
    tcp::acceptor acceptor{io};
    tcp::socket peer{io};
    std::thread thread;
    int port = 0;
    // Exactly one thread may push and one may pop: Read on the I/O thread and the caller of Poll.
    // A second polling thread would break it.
    boost::lockfree::spsc_queue<RemoteRecord, boost::lockfree::capacity<kCapacity>> received;
    // I/O thread only.
    RemoteRecord record{};
    std::string peerName;
    unsigned count = 0;
    bool fullSaid = false;

    // Called again only after a peer has left, so one sender is served at a time.
    void Accept()
    {
        acceptor.async_accept(peer, [this](const boost::system::error_code& error) {
            if (error) {
                if (error != boost::asio::error::operation_aborted)
                    cp_log("EventListener: accepting failed: %s\n", error.message().c_str());
                return;
            }
            boost::system::error_code ignored;
            const tcp::endpoint from = peer.remote_endpoint(ignored);
            peerName = from.address().to_string(ignored) + ":" + std::to_string(from.port());
            count = 0;
            cp_log("EventListener: %s connected\n", peerName.c_str());
            Read();
        });
    }

    // Completes only with a whole record; a part left by a peer that disconnects ends in the error
    // branch and is discarded. The record member can be reused because the next read starts after
    // the push has copied it.
    void Read()
    {
        boost::asio::async_read(
            peer, boost::asio::buffer(record), [this](const boost::system::error_code& error, size_t) {
                if (error) {
                    cp_log("EventListener: %s disconnected after %u events\n", peerName.c_str(), count);
                    boost::system::error_code ignored;
                    // The socket must be closed before Accept can use it for the next peer.
                    peer.close(ignored);
                    Accept();
                    return;
                }
                // Counts the records received, including those a full queue drops.
                ++count;
                if (!received.push(record) && !fullSaid) {
                    cp_log("EventListener: the queue is full; events are dropped\n");
                    fullSaid = true;
                }
                Read();
            });
    }
};

EventListener::EventListener() = default;

EventListener::~EventListener()
{
    Stop();
}

bool EventListener::Listen(const char* address, const char* port)
{
    Stop();
    auto s = std::make_shared<Service>();
    try {
        const auto ip = boost::asio::ip::make_address(address ? address : "");
        // Text that is no number, such as an empty port, throws and ends in the catch below.
        const unsigned long number = std::stoul(port ? port : "");
        // Checked before the narrowing below, where 65536 would become port 0.
        if (number > 65535)
            throw std::out_of_range("the port is out of range");
        const tcp::endpoint endpoint(ip, static_cast<unsigned short>(number));
        s->acceptor.open(endpoint.protocol());
        s->acceptor.set_option(tcp::acceptor::reuse_address(true));
        s->acceptor.bind(endpoint);
        s->acceptor.listen(1);
        // Asked back from the socket, because port 0 lets the system choose a free one.
        s->port = s->acceptor.local_endpoint().port();
        // Started before the thread, since run() returns at once when it has no work.
        s->Accept();
        Service* raw = s.get();
        if (!cp_startThread(s->thread, "remote input listener thread", [raw] { raw->io.run(); }))
            return false;
    } catch (const std::exception& error) {
        cp_log("EventListener: cannot listen on %s:%s: %s\n", address ? address : "", port ? port : "", error.what());
        return false;
    }
    cp_log("EventListener: listening on %s:%d\n", address, s->port);
    // Set only on success, so after a failed Listen the listener is not listening, even if an
    // earlier service was running.
    service = s;
    return true;
}

void EventListener::Stop()
{
    if (!service)
        return;
    service->io.stop();
    // No handler may still run when the service is released; records not yet polled go with it.
    if (service->thread.joinable())
        service->thread.join();
    service.reset();
}

bool EventListener::IsListening() const
{
    return service != nullptr;
}

int EventListener::GetPort() const
{
    return service ? service->port : 0;
}

bool EventListener::Poll(CP_EVENT* event)
{
    if (!service || !event)
        return false;
    RemoteRecord record;
    // Gives one event per call and passes over records that do not decode, so a caller repeats it
    // until it returns false.
    while (service->received.pop(record))
        if (decodeRemoteEvent(record, cp_getScreenWidth(), cp_getScreenHeight(), event))
            return true;
    return false;
}

EventListener& getEventListener()
{
    static EventListener listener;
    return listener;
}
