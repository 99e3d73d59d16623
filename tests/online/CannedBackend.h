// The backend client against a canned server (CannedHttpServer): a client logged in as the user
// "me" (Ann) from a stored session, and the answers the backend gives about Ann's match m1 and
// her turns in it.
#pragma once

#include "BackendWait.h"
#include "CannedHttpServer.h"
#include "OnlineFixture.h"

#include "online/messages/NetworkMessage.h"
#include "online/outbox/MessageStore.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>

inline const char* const kToken = "r:0123456789abcdef";

class CannedBackendTest : public OnlineFixture {
protected:
    // A client of the canned server, logged in from a stored session holding that token, or
    // with no session stored.
    std::unique_ptr<ParseOnlineService> client(const CannedHttpServer& server, bool loggedIn = true,
                                               const std::string& token = kToken)
    {
        if (loggedIn)
            writeTextFile(folders.Save("backend/session.json"),
                          R"({"userID":"me","username":"Ann","email":"ann@example.org","token":")" + token + "\"}");
        else
            std::remove(folders.Save("backend/session.json").c_str());
        return std::make_unique<ParseOnlineService>(server.url() + "/parse", server.url() + "/status", "app", "rest",
                                                    "kelvador_hd", 2, 7, 3, folders.Save("backend"));
    }

    void SetUp() override
    {
        OnlineFixture::SetUp();
        ::mkdir(folders.Save("backend").c_str(), 0700);
    }
};

// A match of this game between two players (Ann, "me", and Bob by default), as the server
// answers with it.
inline std::string matchObject(const std::string& id, const std::string& version,
                               const std::string& game = "kelvador_hd", const std::string& latestState = "",
                               const std::string& player1 = "me", const std::string& player2 = "you")
{
    const std::string state =
        latestState.empty() ? "" : R"("latestState":{"__type":"Pointer","className":"MatchState","objectId":")" +
                                       latestState + R"("},)";
    return R"({"objectId":")" + id + R"(","game":")" + game + R"(","game_version":")" + version +
           R"(","gameStatus":"in_progress","turn":1,)" + state + R"("player1":{"objectId":")" + player1 +
           R"("},"player2":{"objectId":")" + player2 + R"("},"player2Metadata":{"username":"Bob"}})";
}

// The answer to Ann's invitation of another player (u2), who is player 1 of it under that name.
inline std::string invitation(const std::string& id, const std::string& invited)
{
    return R"({"result":{"objectId":")" + id + R"(","game":"kelvador_hd","game_version":"2.7.3",)" +
           R"("gameStatus":"waiting_on_invite","turn":0,"player1":{"objectId":"u2"},)" +
           R"("player1Metadata":{"username":")" + invited + R"("},"player2":{"objectId":"me"}}})";
}

// The match m1 at that state, as a commit answers it.
inline std::string committedAt(const std::string& state, const std::string& id = "m1")
{
    return "{\"result\":" + matchObject(id, "2.7.3", "kelvador_hd", state) + "}";
}

// A turn model message with both scores.
inline std::shared_ptr<NetworkMessage> turnMessage(int32_t score0 = 12, int32_t score1 = -3)
{
    auto message = std::make_shared<NetworkMessage>(NetworkMessage::ADVANCE_GAME_STATE_MESSAGE, 5,
                                                    reinterpret_cast<const uint8_t*>("model"));
    message->setScore(0, score0);
    message->setScore(1, score1);
    return message;
}

inline size_t outboxRows()
{
    MessageStore store;
    if (!store.open("parse"))
        return 0;
    return store.readAll().size();
}
