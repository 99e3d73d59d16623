/*
 * Hands work from other threads to the UI thread through a queue under one mutex. cp_runOnUiThread
 * queues a job and may wait for its done flag; cp_serviceUiQueue takes the jobs in order, runs
 * them and wakes the waiters. With no loop running, or on the UI thread itself, the work runs at
 * once in the caller.
 */
#include "cp_ui.h"

#include "cp_app.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct Job {
    std::function<void()> work;
    bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_done;
std::deque<std::shared_ptr<Job>> g_queue;
bool g_loopRunning = false; // guarded by g_mutex, so no job is queued after the last drain

} // namespace

void cp_setUiLoopRunning(bool running)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_loopRunning = running;
    }
    if (!running)
        cp_serviceUiQueue(); // nobody would run what is still queued
}

void cp_runOnUiThread(std::function<void()> work, bool wait)
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_loopRunning || cp_isUiThread()) {
        // The work may call cp_runOnUiThread again, which would lock the same mutex twice.
        lock.unlock();
        work();
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    g_queue.push_back(job);
    if (wait)
        g_done.wait(lock, [&] { return job->done; });
}

void cp_serviceUiQueue()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_queue.empty())
                return;
            job = g_queue.front();
            g_queue.pop_front();
        }
        job->work();
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            job->done = true;
        }
        // Waiters for different jobs share this condition, so all are woken and each checks its
        // own job.
        g_done.notify_all();
    }
}
