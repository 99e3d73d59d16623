// The outbox: every tracked match message that a back end has not yet acknowledged, kept in a
// small SQLite database ("os_<name>.db" in the folder "db" of the temporary folder, table
// netmessage) so that a turn made before the program ended is delivered by its next start, under
// the session of the account that played it.
// All outboxes of the process share one lock; every operation takes it.
#pragma once

#include "online/channel/CommandId.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class NetworkMessage;
struct sqlite3;

// One row, as the replay reads it.
struct StoredMessage {
    std::shared_ptr<NetworkMessage> message; // with the stored id and both scores
    std::string matchId;
    std::string latestStateId;
    // The account whose session kept the message, which alone may send it; empty for a message
    // of no account (a local network's) and for the rows of outboxes of earlier versions, which
    // go under whichever session is logged in.
    std::string account;
};

class MessageStore {
public:
    MessageStore() = default;
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;
    ~MessageStore();

    // The process-wide outbox lock. An online service takes its queue lock before this one.
    static std::mutex& lock();
    // The database file of a back end's outbox; empty for a name that is no plain file name.
    static std::string pathFor(const std::string& serviceName);
    // What SQLite adds to that name for the files it keeps beside it.
    static const std::vector<std::string>& journalSuffixes();

    // Opens (creating when missing) the back end's outbox. A file that is not a database, or
    // a damaged one (also damage SQLite would pass over in silence: a database file emptied,
    // a write-ahead log overwritten), or anything in its place that cannot be opened at all (a
    // folder, a pipe in the place of any of its files), is moved aside with its log (never deleted) and a fresh outbox takes its place;
    // any other failure leaves the file alone and the store closed: messages are then sent but
    // not kept. Every change is copied from the write-ahead log into the database file at once,
    // so that no damage to the log can lose a kept message.
    bool open(const std::string& serviceName);
    // The last open found the outbox damaged: messages it held may never have been sent.
    bool wasDamaged() const { return damaged; }
    void close();
    bool isOpen();

    // Nothing happens (find answers false) while the store is closed. Statement failures are
    // logged and otherwise ignored.
    void store(const NetworkMessage& message, const std::string& matchId, const std::string& latestStateId,
               const std::string& account = "");
    // The match a stored message belongs to, as the worker finds it when it sends the message.
    void updateMatch(const CommandId& id, const std::string& matchId, const std::string& latestStateId);
    bool find(const CommandId& id);
    // The account a stored message was kept for; empty when none or when it is not stored.
    std::string accountOf(const CommandId& id);
    void remove(const CommandId& id);
    // Every row, oldest first. Rows that cannot be a message (no whole message, an id that is
    // not 16 bytes) are logged and left out.
    std::vector<StoredMessage> readAll();

private:
    enum class OpenResult { Open, Damaged, Unopenable, Failed };
    OpenResult openFile(const std::string& path);
    // Copies what the write-ahead log holds into the database file (lock held).
    void checkpoint();
    void closeLocked();

    sqlite3* db = nullptr;
    bool damaged = false;
};
