// A program with one online service whose outbox a test kills mid-queue and starts again.
//
//   online_outbox_child FOLDER queue COUNT BLOCK   queue COUNT messages "msg 0" ... and hang
//                                                   (for the kill) when sending message BLOCK
//   online_outbox_child FOLDER resume EXPECTED      start the service, wait until EXPECTED
//                                                   messages were sent, exit 0 (1 on time-out)
//
// Each message sent is appended to FOLDER/sent.txt; FOLDER/queued and FOLDER/blocked mark the
// points a test waits for.
#include "online/messages/NetworkMessage.h"
#include "online/service/OnlineService.h"
#include "platform/cp_log.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void append(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        std::exit(3);
    if (::write(fd, text.data(), text.size()) != ssize_t(text.size()))
        std::exit(3);
    ::close(fd);
}

[[noreturn]] void hang()
{
    for (;;)
        ::pause();
}

class FileService : public OnlineService {
public:
    FileService(std::string folder, int blockAt) : OnlineService(2, 7, 3, 2), folder(std::move(folder)), blockAt(blockAt) {}
    ~FileService() override { shutdownWorker(); }

    std::string name() override { return "kill"; }
    std::string getPlayerName(const std::string&) override { return ""; }
    std::string getCurrentMatchId() override { return ""; }
    bool isRealtime() override { return false; }
    std::shared_ptr<const boost::property_tree::ptree> getPlayerMetadata(const std::string&) override { return nullptr; }

protected:
    int32_t doSendMessage(std::shared_ptr<NetworkMessage> message) override
    {
        const std::string text(reinterpret_cast<const char*>(message->payloadBytes()), message->getPayloadLength());
        if (text == "msg " + std::to_string(blockAt)) {
            append(folder + "/blocked", "");
            hang();
        }
        append(folder + "/sent.txt", text + " " + commandIdText(message->getId()) + "\n");
        return SEND_OK;
    }
    void doLeaveMatch() override {}
    void doStartGame() override {}

private:
    const std::string folder;
    const int blockAt;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return 2;
    cp_setAppName("Kelvador Test");
    const std::string folder = argv[1];
    const std::string mode = argv[2];
    if (mode == "queue" && argc == 5) {
        FileService service(folder, std::atoi(argv[4]));
        for (int i = 0, count = std::atoi(argv[3]); i < count; ++i) {
            const std::string text = "msg " + std::to_string(i);
            service.sendMessage(std::make_shared<NetworkMessage>(NetworkMessage::GAME_DATA_MESSAGE, text.size(),
                                                                 reinterpret_cast<const uint8_t*>(text.data())));
        }
        append(folder + "/queued", "");
        hang();
    }
    if (mode == "resume") {
        FileService service(folder, -1);
        service.startGame();
        int expected = std::atoi(argv[3]);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (expected > 0 && std::chrono::steady_clock::now() < deadline) {
            auto update = service.updates.poll();
            if (update && update->getKind() == OnlineServiceUpdate::MessageSendSuccess)
                --expected;
            else if (!update)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return expected == 0 ? 0 : 1;
    }
    return 2;
}
