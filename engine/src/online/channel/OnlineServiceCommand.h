// A request queued on an online service and executed in order on its worker thread. What a
// command carries is typed by its type: a Login its user name and password, a Set Match the
// match, and so on; match messages and match-maker requests are commands of their own classes.
#pragma once

#include "online/channel/CommandId.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

class InternetMatch;
class NetworkModel;

// The payload of a Login command.
struct LoginParams {
    std::string username;
    std::string password;
};

// The payload of a Login With Social command: the sign-in provider's name.
struct SocialLoginParams {
    std::string provider;
};

// The payload of a Set Model command: the model is not owned and must outlive the service's use.
struct ModelHolder {
    NetworkModel* model = nullptr;
};

// The payload of a back end's own internal command: the back end's sub-kind.
struct BackendTask {
    int32_t kind = 0;
};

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

    // A Set Match's match is shared, so that the queue can tell the match it queued.
    using Payload = std::variant<std::monostate, LoginParams, SocialLoginParams, std::shared_ptr<const InternetMatch>,
                                 ModelHolder, BackendTask>;

    // A fresh random id.
    explicit OnlineServiceCommand(int32_t type, Payload payload = {});
    // The given id as it is (messages read back from the outbox, untracked messages).
    OnlineServiceCommand(int32_t type, const CommandId& id);
    virtual ~OnlineServiceCommand();

    // The readable name for log lines; "Other Command" for a type without one.
    virtual const char* name() const;

    int32_t getType() const { return type; }
    const CommandId& getId() const { return id; }
    // The payload when it is of that type, else null.
    template <class T>
    const T* get() const
    {
        return std::get_if<T>(&payload);
    }

protected:
    void setId(const CommandId& newId) { id = newId; }

private:
    int32_t type;
    CommandId id;
    Payload payload;
};
