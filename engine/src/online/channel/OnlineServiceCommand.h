// A request queued on an online service and executed in order on its worker thread.
#pragma once

#include "online/channel/CommandId.h"

#include <cstdint>
#include <memory>

class OnlineServiceCommand {
public:
    enum Type : int32_t {
        SHUTDOWN = 1,
        LOGIN = 2,
        LOGIN_WITH_SOCIAL = 3,
        LOGOUT = 4,
        OTHER = 5,
        GET_PLAYER_NAME = 6, // never issued; executing it is a programming error
        SET_MATCH = 7,
        LEAVE_MATCH = 8,
        SET_MODEL = 9,
        START_GAME = 10,
        NETWORK_MESSAGE = 11, // the command object is a NetworkMessage
        MATCHMAKER_COMMAND = 12,
        BACKEND_COMMAND = 5000, // a back end's own internal command
    };

    // A fresh random id; the payload's concrete type is fixed by the command type.
    explicit OnlineServiceCommand(int32_t type);
    OnlineServiceCommand(int32_t type, std::shared_ptr<void> payload);
    // The given id as it is (messages read back from the outbox, untracked messages).
    OnlineServiceCommand(int32_t type, const CommandId& id);
    virtual ~OnlineServiceCommand();

    // The readable name for log lines; "Other Command" for a type without one.
    virtual const char* name() const;

    int32_t getType() const { return type; }
    const CommandId& getId() const { return id; }
    std::shared_ptr<void> getPayload() const { return payload; }
    template <class T>
    std::shared_ptr<T> getPayloadAs() const
    {
        return std::static_pointer_cast<T>(payload);
    }

protected:
    void setId(const CommandId& newId) { id = newId; }

private:
    int32_t type;
    CommandId id;
    std::shared_ptr<void> payload;
};
