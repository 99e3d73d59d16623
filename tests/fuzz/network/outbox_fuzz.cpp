// Outbox files left by an earlier run (or damaged since): an input is the database file, and
// after a line "--wal--" (when it has one) its write-ahead log, as a killed run leaves them. The
// outbox always opens, keeping the file or moving it aside unchanged (never deleting it); every
// message it replays is a whole message with its 16-byte id.
#include "online/messages/NetworkMessage.h"
#include "online/outbox/MessageStore.h"
#include "platform/cp_log.h"

#include "fuzz/fuzzing.h"

#include <filesystem>
#include <string>

namespace {

void removeOutboxFiles(const std::string& path)
{
    std::error_code error;
    for (const std::string& name : {path, path + ".damaged"})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(name + suffix, error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzFolders();
    cp_setAppName("Kelvador Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = MessageStore::pathFor("fuzz");
    removeOutboxFiles(path);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string marker = "\n--wal--\n";
    const size_t split = input.find(marker);
    const std::string database = input.substr(0, split);
    writeFuzzFile(path, reinterpret_cast<const uint8_t*>(database.data()), database.size());
    if (split != std::string::npos) {
        const std::string log = input.substr(split + marker.size());
        writeFuzzFile(path + "-wal", reinterpret_cast<const uint8_t*>(log.data()), log.size());
    }
    {
        MessageStore store;
        fuzzRequire(store.open("fuzz"), "an outbox always opens");
        for (const StoredMessage& row : store.readAll()) {
            const NetworkMessage& message = *row.message;
            fuzzRequire(message.getLength() == NetworkMessage::HEADER_SIZE + message.getPayloadLength(),
                        "a replayed message is whole");
        }
    }
    if (std::filesystem::exists(path + ".damaged")) {
        const std::string kept = readTextFile(path + ".damaged");
        fuzzRequire(kept == database, "a damaged outbox is kept unchanged");
    }
    removeOutboxFiles(path);
    return 0;
}
