// The match model as the online services see it: the whole match as one message, which a
// service sends after every shot and a peer reads back. The game supplies the implementation.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class NetworkMessage;

class NetworkModel {
public:
    // A model message of a length the model cannot hold.
    class IncorrectSizeException : public std::exception {
    public:
        IncorrectSizeException(uint64_t found, uint64_t expected);
        const char* what() const noexcept override { return text.c_str(); }
        uint64_t found;
        uint64_t expected;

    private:
        std::string text;
    };

    // A model message written by a newer version of the game than this one can read.
    class VersionTooNewException : public std::exception {
    public:
        VersionTooNewException(int32_t found, int32_t highest);
        const char* what() const noexcept override { return text.c_str(); }
        int32_t found;
        int32_t highest;

    private:
        std::string text;
    };

    virtual std::shared_ptr<NetworkMessage> toNetworkMessage() = 0;
    // Throws IncorrectSizeException or VersionTooNewException and then leaves the model as it
    // was.
    virtual void FromNetworkMessage(const NetworkMessage& message) = 0;
    virtual std::string getLocalPlayerMetadata() = 0;
    virtual std::string getLocalPlayerName() = 0;
    virtual int32_t getMaxMessageSize() = 0;
    virtual ~NetworkModel() = default;
    virtual void setCurrentSeed(uint32_t seed) = 0;
};
