#include "CommandId.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <mutex>

CommandId newCommandId()
{
    // The generator keeps its source open; one per process, used under a lock, since ids are
    // drawn on the game thread, the workers and the network threads alike.
    static std::mutex lock;
    static boost::uuids::random_generator generator;
    boost::uuids::uuid uuid;
    {
        std::lock_guard<std::mutex> guard(lock);
        uuid = generator();
    }
    CommandId id;
    std::copy(uuid.begin(), uuid.end(), id.begin());
    return id;
}

std::string commandIdText(const CommandId& id)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (uint8_t byte : id) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
