// The guests of LAN matches whose hosts play in a test's own process: a device of their own,
// each playing its turns and then leaving as a game does when its match is over.
//
//   lan_leaving_guest FOLDER ROUNDS BYTES PORT...
//
// For each PORT a guest joins the match at enet://127.0.0.1:PORT (a link in front of a host).
// It answers every message the host sends with one of BYTES bytes, its turn's round; after its
// ROUNDS-th it sends the left message, leaves the match and lets its service end, all on the
// path a game takes. The services keep their outboxes, and the program its log ("log.txt"), in
// FOLDER. The program ends once every guest has left: a guest whose host has not sent for a
// minute leaves all the same.
#include "online/channel/OnlineServiceUpdate.h"
#include "online/lan/ENetOnlineService.h"
#include "online/messages/NetworkMessage.h"
#include "online/messages/NetworkMessageFactory.h"
#include "platform/cp_log.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

struct Guest {
    std::unique_ptr<ENetOnlineService> service;
    int sent = 0;
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    std::filesystem::create_directories(argv[1]);
    setenv("KELVADOR_SAVE_DIR", argv[1], 1);
    setenv("KELVADOR_TEMP_DIR", argv[1], 1);
    cp_setAppName("Kelvador Guest");
    const int rounds = std::atoi(argv[2]);
    const std::string round(size_t(std::atol(argv[3])), 'g');

    std::vector<Guest> guests;
    for (int i = 4; i < argc; ++i) {
        Guest guest;
        guest.service = std::make_unique<ENetOnlineService>(2, 7, 3, 0, 2);
        guest.service->login("GUEST", "");
        while (!guest.service->isLoggedIn())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!guest.service->joinMatch("enet://127.0.0.1:" + std::string(argv[i])))
            return 1;
        guests.push_back(std::move(guest));
    }

    // This thread is the game thread of every guest; the services end on threads of their own,
    // as the games' managers let them go.
    std::vector<std::thread> ending;
    while (ending.size() < guests.size()) {
        const auto now = std::chrono::steady_clock::now();
        for (Guest& guest : guests) {
            if (!guest.service)
                continue;
            while (const auto update = guest.service->updates.poll()) {
                if (update->getKind() != OnlineServiceUpdate::NonSyncGameUpdate || guest.sent == rounds)
                    continue;
                guest.lastHeard = now;
                guest.service->sendMessage(std::make_shared<NetworkMessage>(
                    NetworkMessage::GAME_DATA_MESSAGE, round.size(), reinterpret_cast<const uint8_t*>(round.data())));
                ++guest.sent;
            }
            if (guest.sent < rounds && now - guest.lastHeard < kPatience)
                continue;
            guest.service->sendMessage(NetworkMessageFactory::instance().makeLeftMessage());
            guest.service->leaveMatch();
            ending.emplace_back([service = std::move(guest.service)]() mutable { service.reset(); });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::thread& thread : ending)
        thread.join();
    return 0;
}
