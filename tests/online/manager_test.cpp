/*
 * Checks who holds the last share of an online service once its manager lets it go, and on which
 * thread its destructor then runs. Each test hands a service to a manager, replaces or stops it,
 * and calls waitForStoppedServices() before judging, because the release may happen on another
 * thread. A watched service reports its end through an atomic flag and a thread id that the test
 * owns. One test refuses thread starts to follow the path on which the caller's thread does the
 * work.
 */
#include "OnlineFixture.h"
#include "TestService.h"

#include "online/service/OnlineServiceManager.h"
#include "platform/cp_thread.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using OnlineServiceManagerTest = OnlineFixture;

// Notes where and whether it was destroyed.
class WatchedService : public TestService {
public:
    // Keeps references, so both variables must be declared before whatever may hold the last share
    // of the service.
    WatchedService(std::atomic<bool>& destroyed, std::thread::id& destroyedOn) : destroyed(destroyed), destroyedOn(destroyedOn) {}
    ~WatchedService() override
    {
        // Runs in the destructor's body, while this class's overrides and members still exist.
        stopWorker();
        destroyedOn = std::this_thread::get_id();
        // Set after the thread id, which is not atomic: whoever reads true here can read the id
        // too.
        destroyed = true;
    }

private:
    std::atomic<bool>& destroyed;
    std::thread::id& destroyedOn;
};

} // namespace

TEST_F(OnlineServiceManagerTest, AReplacedServiceIsDroppedOffTheCallersThread)
{
    // What the service writes when it goes outlives the manager that lets it go.
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    OnlineServiceManager manager;
    auto old = std::make_shared<WatchedService>(destroyed, destroyedOn);
    old->login("ann", "secret"); // its worker runs
    ASSERT_EQ(pollUpdates(*old, 1).size(), 1u);
    manager.setService(old);
    // Gives up the test's own share, so that the manager's is the last one.
    old.reset();

    auto replacement = std::make_shared<TestService>();
    manager.setService(replacement);
    EXPECT_EQ(manager.getService(), replacement);
    manager.waitForStoppedServices();
    // Has to hold for the next check to mean anything: an id never written also differs from this
    // thread's.
    EXPECT_TRUE(destroyed);
    EXPECT_NE(destroyedOn, std::this_thread::get_id());
}

TEST_F(OnlineServiceManagerTest, StoppingEmptiesTheManagerAtOnce)
{
    OnlineServiceManager manager;
    manager.stopService(); // nothing active: a stop thread that does nothing
    EXPECT_EQ(manager.getService(), nullptr);
    manager.setService(std::make_shared<TestService>());
    manager.stopService();
    EXPECT_EQ(manager.getService(), nullptr);
    manager.waitForStoppedServices();
}

TEST_F(OnlineServiceManagerTest, SettingTheActiveServiceAgainKeepsIt)
{
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    OnlineServiceManager manager;
    auto service = std::make_shared<WatchedService>(destroyed, destroyedOn);
    manager.setService(service);
    manager.setService(service);
    // A release started by mistake would have finished by now, so the flag is not read too early.
    manager.waitForStoppedServices();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(manager.getService(), service);
}

TEST_F(OnlineServiceManagerTest, AUserHoldingAShareKeepsTheOldServiceAlive)
{
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    OnlineServiceManager manager;
    manager.setService(std::make_shared<WatchedService>(destroyed, destroyedOn));
    auto held = manager.getService();
    manager.stopService();
    manager.waitForStoppedServices();
    EXPECT_FALSE(destroyed);
    // The last share goes here, so the destructor runs inside this call.
    held.reset();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
}

// A system that gives no thread (a data limit): stopping lets the service go on the caller's
// thread, and a service's commands wait until a worker can start, the game going on meanwhile.
TEST_F(OnlineServiceManagerTest, WithoutThreadsTheServiceGoesOnTheCallersThreadAndItsCommandsWait)
{
    struct Refused {
        Refused() { cp_refuseThreadStarts(true); }
        ~Refused() { cp_refuseThreadStarts(false); }
    };
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;
    auto waiting = std::make_shared<TestService>();
    {
        OnlineServiceManager manager;
        manager.setService(std::make_shared<WatchedService>(destroyed, destroyedOn));
        // Declared after the manager and so destroyed before it: threads may start again when the
        // manager's destructor runs.
        const Refused refused;
        manager.stopService();
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(destroyedOn, std::this_thread::get_id());
        manager.stopService(); // nothing active: no thread is asked for
        manager.setService(waiting);
        waiting->login("ann", "secret");
        EXPECT_TRUE(waiting->events().empty()) << "no worker ran it";
    }
    EXPECT_EQ(waiting.use_count(), 1) << "the manager let it go on its way out";
    waiting->login("bob", "secret");
    EXPECT_TRUE(waiting->waitForEvents([](const std::vector<std::string>& events) {
        return std::count(events.begin(), events.end(), "login ann") == 1 &&
               std::count(events.begin(), events.end(), "login bob") == 1;
    })) << "the waiting command ran first, with the next";
}

TEST_F(OnlineServiceManagerTest, TheManagerIsOneObject)
{
    EXPECT_EQ(&OnlineServiceManager::instance(), &OnlineServiceManager::instance());
}
