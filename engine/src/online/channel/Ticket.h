// A requester's claim to the answer of one request it sent. The answer comes on the game
// thread with the request's id and is matched to the ticket by it; matching spends the ticket,
// so a request is answered once, and a ticket given up or replaced by a newer request takes no
// answer meant for the old one.
#pragma once

#include "online/channel/CommandId.h"

class Ticket {
public:
    // Holds no request.
    Ticket() = default;
    explicit Ticket(const CommandId& request) : request(request) {}

    // A request was sent and its answer has not come.
    bool isPending() const { return request != kNoCommandId; }
    // The answer with that id is this ticket's; the ticket is left as it is.
    bool awaits(const CommandId& answered) const { return isPending() && answered == request; }
    // True when the answer with that id is this ticket's; the ticket is spent then.
    bool redeem(const CommandId& answered)
    {
        if (!awaits(answered))
            return false;
        request = kNoCommandId;
        return true;
    }
    // The answer, should it still come, is no longer awaited.
    void cancel() { request = kNoCommandId; }
    // The id of the request, all zero when none is pending.
    const CommandId& id() const { return request; }

private:
    CommandId request = kNoCommandId;
};
