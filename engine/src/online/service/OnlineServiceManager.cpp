/*
 * Hands out shares of the active service under a mutex and retires the old one away from the
 * caller. Stopping or replacing moves the service out of the manager, gives a copy to a new thread
 * and lists that thread with a flag it raises when finished. A later stop joins the threads whose
 * flag is up, and the destructor stops the service and joins those that remain.
 */
#include "OnlineServiceManager.h"

#include "online/service/OnlineService.h"
#include "platform/cp_thread.h"

#include <chrono>
#include <utility>

OnlineServiceManager& OnlineServiceManager::instance()
{
    static OnlineServiceManager manager;
    return manager;
}

OnlineServiceManager::~OnlineServiceManager()
{
    stopService();
    waitForStoppedServices();
}

std::shared_ptr<OnlineService> OnlineServiceManager::getService()
{
    std::lock_guard<std::mutex> guard(mutex);
    return service;
}

void OnlineServiceManager::setService(std::shared_ptr<OnlineService> newService)
{
    stopService();
    std::lock_guard<std::mutex> guard(mutex);
    service = std::move(newService);
}

void OnlineServiceManager::stopService()
{
    std::shared_ptr<OnlineService> old;
    {
        std::lock_guard<std::mutex> guard(mutex);
        joinFinishedStopThreads();
        old = std::move(service);
        service.reset();
        if (!old)
            return;
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread;
        if (cp_startThread(thread, "thread that lets an online service go",
                           [old, done]() mutable { releaseService(std::move(old), std::move(done)); })) {
            stopThreads.push_back(StopThread{std::move(thread), std::move(done)});
            // The thread keeps its own copy for at least 25 ms, which gives this share time to go
            // first: whichever share goes last runs the destructor.
            old.reset();
            return;
        }
    }
    // No thread: the service is let go here, its worker waited for on this thread.
    old.reset();
}

void OnlineServiceManager::waitForStoppedServices()
{
    std::list<StopThread> threads;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The joins happen outside the lock, so getService does not block while old services wind
        // down.
        threads.swap(stopThreads);
    }
    for (StopThread& stop : threads)
        stop.thread.join();
}

void OnlineServiceManager::releaseService(std::shared_ptr<OnlineService> service, std::shared_ptr<std::atomic<bool>> done)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // When this was the last share, the service shuts its worker down here.
    service.reset();
    *done = true;
}

void OnlineServiceManager::joinFinishedStopThreads()
{
    for (auto it = stopThreads.begin(); it != stopThreads.end();) {
        // The flag goes up after the share is dropped, so this join under the mutex waits only for
        // a thread about to return.
        if (*it->done) {
            it->thread.join();
            it = stopThreads.erase(it);
        } else {
            ++it;
        }
    }
}
