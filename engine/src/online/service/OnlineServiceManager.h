// The holder of the one online service that is active at a time: the peer transport during LAN
// play, the backend client during Internet play. Stopping never holds up the game thread: a
// service's destructor waits for its worker, so the old service is handed to a short-lived
// thread of the manager's, which lets go of it.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class OnlineService;

class OnlineServiceManager {
public:
    static OnlineServiceManager& instance();

    OnlineServiceManager() = default;
    OnlineServiceManager(const OnlineServiceManager&) = delete;
    OnlineServiceManager& operator=(const OnlineServiceManager&) = delete;
    // Waits for the stop threads, so no service outlives the process's other parts.
    virtual ~OnlineServiceManager();

    // A share of the active service, empty when there is none: users keep it while they use
    // the service, so it cannot vanish under them.
    std::shared_ptr<OnlineService> getService();
    // Stops the active service, then keeps a share of the given one.
    void setService(std::shared_ptr<OnlineService> service);
    // Empties the manager at once; the old service is let go 25 ms later on a thread of its own,
    // or at once on the caller's when no thread starts.
    void stopService();
    // Waits until every service the manager let go has been released.
    void waitForStoppedServices();

private:
    struct StopThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static void releaseService(std::shared_ptr<OnlineService> service, std::shared_ptr<std::atomic<bool>> done);
    void joinFinishedStopThreads(); // mutex held

    std::mutex mutex;
    std::shared_ptr<OnlineService> service;
    std::list<StopThread> stopThreads;
};
