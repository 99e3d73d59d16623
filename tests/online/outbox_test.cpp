/*
 * Checks that turns a player sends survive in a SQLite outbox until the back end answers, and that
 * a new service replays what an earlier one left. Tests plant rows through MessageStore or raw
 * SQL, start a TestService with the same name, and look at the file through OutboxFile, which
 * opens its own connection for each query. A first command makes the worker replay stored rows
 * before that command runs, each row behind its match. The later tests put something else in the
 * outbox's place and expect it moved to a ".damaged" name, with a working outbox in its stead.
 */
#include "OnlineFixture.h"
#include "TestService.h"

#include "online/internetmatch/InternetMatch.h"
#include "online/outbox/MessageStore.h"

#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using OutboxTest = OnlineFixture;

// The outbox file of a back end, looked at from outside the service.
class OutboxFile {
public:
    // Works out the path alone and opens nothing, so a test may make this before the database
    // exists. Queries need the file to be there by the time they run.
    explicit OutboxFile(const std::string& serviceName) : path(MessageStore::pathFor(serviceName)) {}

    const std::string path;

    struct Row {
        std::string matchId;
        std::string latestStateId;
    };

    // Rows by id; runs its own connection, as another process would.
    std::vector<Row> rowsWithId(const CommandId& id) const
    {
        std::vector<Row> rows;
        sqlite3* db = open();
        sqlite3_stmt* select = nullptr;
        // The id is bound as a blob because SQLite never treats a blob and a text as equal, even
        // with the same bytes. SQLITE_TRANSIENT makes SQLite take its own copy of the 16 bytes.
        sqlite3_prepare_v2(db, "select matchID, latestStateID from netmessage where uuid = ?", -1, &select, nullptr);
        sqlite3_bind_blob(select, 1, id.data(), 16, SQLITE_TRANSIENT);
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.push_back({text(select, 0), text(select, 1)});
        sqlite3_finalize(select);
        sqlite3_close(db);
        return rows;
    }

    // Gives the first column of the first row, or -1 if there is no row. SQL that does not compile
    // leaves the statement null, and stepping that is an error too, so it also ends as -1, which
    // no count can be.
    int64_t number(const std::string& sql) const
    {
        sqlite3* db = open();
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr);
        const int64_t value = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int64(select, 0) : -1;
        sqlite3_finalize(select);
        sqlite3_close(db);
        return value;
    }

    int64_t rowCount() const { return number("select count(*) from netmessage"); }

    // Runs one or more statements separated by semicolons. A failure is recorded against the test
    // without ending it; on success the error pointer stays null, which sqlite3_free accepts.
    void execute(const std::string& sql) const
    {
        sqlite3* db = open();
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

private:
    sqlite3* open() const
    {
        sqlite3* db = nullptr;
        // Opened without SQLITE_OPEN_CREATE, so a missing outbox fails the expectation instead of
        // quietly appearing as an empty database. The caller must close the handle.
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
        // The service may hold a lock on the same file from its worker; waiting up to five seconds
        // keeps that from failing a query.
        sqlite3_busy_timeout(db, 5000);
        return db;
    }

    static std::string text(sqlite3_stmt* row, int column)
    {
        // An SQL NULL comes back as a null pointer, which a std::string must not be built from, so
        // it becomes an empty string. The text is copied because the pointer ends with the next
        // step or the finalize.
        const unsigned char* t = sqlite3_column_text(row, column);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
};

// Rows as an earlier run of the program left them.
void storeBeforeStart(const std::string& serviceName, const std::vector<std::tuple<std::shared_ptr<NetworkMessage>, std::string, std::string>>& rows)
{
    MessageStore store;
    // A failed assertion returns from this helper only, and the calling test goes on. With an
    // empty row list the open still matters: it creates the table that tests then fill with their
    // own SQL.
    ASSERT_TRUE(store.open(serviceName));
    for (const auto& [message, matchId, stateId] : rows)
        store.store(*message, matchId, stateId);
}

std::shared_ptr<NetworkMessage> scored(const std::string& text, int32_t score0, int32_t score1)
{
    auto message = textMessage(text);
    message->setScore(0, score0);
    message->setScore(1, score1);
    return message;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // An ofstream creates no folders, and the outbox's folder may not exist before a store has
    // been opened. An existing file is replaced whole.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// Three rows give a match and a send each, and startGame adds one event: 3 * 2 + 1 = 7. The start
// comes last although it is the only command the test queued, which shows that the replay goes
// ahead of it.
TEST_F(OutboxTest, StoredMessagesGoFirstEachBehindTheMatchItBelongedTo)
{
    const auto one = scored("one", 10, 20), two = scored("two", 30, -5), three = scored("three", 0, 0);
    storeBeforeStart("replay", {{one, "m1", "s1"}, {two, "m2", "s2"}, {three, "m3", "NO MATCH"}});

    TestService service("replay");
    service.startGame();
    ASSERT_TRUE(service.waitForEvents([](const auto& events) { return events.size() == 7; }));
    EXPECT_EQ(service.events(), (std::vector<std::string>{"match m1", "send one", "match m2", "send two", "match m3",
                                                           "send three", "start"}));
    const auto matches = service.matchesSet();
    // The replayed match carries the state id stored beside the message, not just the match id.
    EXPECT_EQ(matches[1]->latestStateId, "s2");
    EXPECT_EQ(matches[1]->status, -1); // otherwise a fresh record
    const auto sent = service.sentMessages();
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sent[i]->getId(), (std::vector{one, two, three})[i]->getId());
    EXPECT_EQ(sent[1]->getScore(0), 30);
    EXPECT_EQ(sent[1]->getScore(1), -5);
    // The wait above ended with "start", which runs after the last replayed send, so the answered
    // rows are already deleted here.
    EXPECT_EQ(OutboxFile("replay").rowCount(), 0);
}

// The same message reaches the worker twice, once from the stored row and once from sendMessage.
// Both sends must find exactly one row under its id: queuing it again may not add a second, and
// the first answer may not leave the second send without one.
TEST_F(OutboxTest, AStoredMessageSentAgainKeepsOneRowUntilItIsAnswered)
{
    const auto message = textMessage("again");
    storeBeforeStart("twice", {{message, "m1", "s1"}});
    const OutboxFile outbox("twice");
    // The callback writes here from the worker thread. Declared before the service, the vector and
    // the outbox outlive it, and the test reads the sizes only after both successes have arrived.
    std::vector<size_t> rowsSeen;
    TestService service("twice");
    service.answer = [&](const NetworkMessage& sending) {
        rowsSeen.push_back(outbox.rowsWithId(sending.getId()).size());
        return OnlineService::SEND_OK;
    };
    service.sendMessage(message); // the replay queues it too
    ASSERT_EQ(pollUpdates(service, 3).size(), 3u); // MatchSet and two MessageSendSuccess
    EXPECT_EQ(rowsSeen, (std::vector<size_t>{1, 1}));
    // Counting right after the last success works only because a row is deleted before its success
    // is reported.
    EXPECT_EQ(outbox.rowCount(), 0);
}

TEST_F(OutboxTest, ARowNamesTheMatchItWasSentIn)
{
    const OutboxFile outbox("columns");
    std::vector<OutboxFile::Row> rows;
    TestService service("columns");
    service.answer = [&](const NetworkMessage& sending) {
        // Read while the message is being sent, since the row is gone once the send has been
        // answered with SEND_OK.
        const auto found = outbox.rowsWithId(sending.getId());
        rows.insert(rows.end(), found.begin(), found.end());
        return OnlineService::SEND_OK;
    };
    // No match is set yet, so this row gets an empty match id and the marker "NO MATCH" as its
    // state id.
    service.sendMessage(textMessage("before"));
    InternetMatch match;
    match.id = "m7";
    match.latestStateId = "s7";
    service.setMatch(match);
    service.sendMessage(textMessage("after"));
    // Two successes with the MatchSet of setMatch between them.
    ASSERT_EQ(pollUpdates(service, 3).size(), 3u);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].matchId, "");
    EXPECT_EQ(rows[0].latestStateId, "NO MATCH");
    EXPECT_EQ(rows[1].matchId, "m7");
    EXPECT_EQ(rows[1].latestStateId, "s7");
}

// A row must be written by sendMessage on the calling thread, not later by the worker; otherwise a
// turn still waiting in the queue would be lost if the program ended.
TEST_F(OutboxTest, MessagesAreKeptFromTheMomentTheyAreQueued)
{
    const OutboxFile outbox("queued");
    TestService service("queued");
    service.closeGate();
    const auto first = textMessage("first");
    service.sendMessage(first);
    // From here the worker is held inside the first send, so whatever is queued next stays
    // unprocessed until the gate opens.
    ASSERT_TRUE(service.waitForSendAttempts(1));
    // Queued behind a message the worker is still sending, after a match change it has not run.
    InternetMatch match;
    match.id = "m9";
    match.latestStateId = "s9";
    service.setMatch(match);
    const auto second = textMessage("second");
    service.sendMessage(second);
    service.sendMessage(textMessage("aim", NetworkMessage::NON_SYNC_GAME_MESSAGE));
    // Three messages were queued but two rows exist: the NON_SYNC_GAME_MESSAGE is not kept.
    EXPECT_EQ(outbox.rowCount(), 2);
    const auto secondRows = outbox.rowsWithId(second->getId());
    ASSERT_EQ(secondRows.size(), 1u);
    // The worker has not yet run the match change, so "m9" can only come from the match as the
    // caller last set it. Taking the worker's match would file this turn under the wrong one.
    EXPECT_EQ(secondRows[0].matchId, "m9");
    EXPECT_EQ(secondRows[0].latestStateId, "s9");

    service.openGate();
    ASSERT_EQ(pollUpdates(service, 3).size(), 3u);
    EXPECT_EQ(outbox.rowCount(), 0);
}

TEST_F(OutboxTest, ScoresThatAreNoIntegersReplayAsZero)
{
    const OutboxFile outbox("scores");
    // Creates an empty outbox with its table, into which the raw inserts below can go.
    storeBeforeStart("scores", {});
    // The text 'abc' and the NULL must both be read as 0, while 5 and -3 in the second row come
    // through unchanged. The last byte of the first message, 0x61, is its payload "a".
    outbox.execute("insert into netmessage (created, bin, uuid, matchID, latestStateID, score0, score1) values (1.0, x'0D000161', x'00112233445566778899AABBCCDDEEFF', 'm', 's', 'abc', NULL);"
                   "insert into netmessage (created, bin, uuid, matchID, latestStateID, score0, score1) values (2.0, x'0D000162', x'FF112233445566778899AABBCCDDEEFF', 'm', 's', 5, -3);");
    TestService service("scores");
    service.startGame();
    // Two rows and the start make 2 * 2 + 1 = 5 events: the match is set again for the second row
    // although both rows name "m".
    ASSERT_TRUE(service.waitForEvents([](const auto& events) { return events.size() == 5; }));
    const auto sent = service.sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(payloadText(*sent[0]), "a");
    EXPECT_EQ(sent[0]->getScore(0), 0);
    EXPECT_EQ(sent[0]->getScore(1), 0);
    EXPECT_EQ(sent[1]->getScore(0), 5);
    EXPECT_EQ(sent[1]->getScore(1), -3);
    // The id takes the stored bytes in their order, from 0x00 first to 0xFF last.
    EXPECT_EQ(sent[0]->getId()[0], 0x00);
    EXPECT_EQ(sent[0]->getId()[15], 0xFF);
}

TEST_F(OutboxTest, RowsThatCannotBeMessagesAreLeftOut)
{
    const OutboxFile outbox("rows");
    storeBeforeStart("rows", {});
    // The first two rows each have a single fault, so each proves its own check: a two-byte id
    // beside a whole message, then a full id beside a message cut off after three bytes. The third
    // is sound and must still go out, so a bad row may not end the replay.
    outbox.execute("insert into netmessage (created, bin, uuid, matchID, latestStateID, score0, score1) values (1.0, x'0D000161', x'0011', 'm', 's', 0, 0);"
                   "insert into netmessage (created, bin, uuid, matchID, latestStateID, score0, score1) values (2.0, x'0D0005', x'00112233445566778899AABBCCDDEEFF', 'm', 's', 0, 0);"
                   "insert into netmessage (created, bin, uuid, matchID, latestStateID, score0, score1) values (3.0, x'0D000163', x'FF112233445566778899AABBCCDDEEFF', 'm', 's', 0, 0);");
    TestService service("rows");
    service.startGame();
    ASSERT_TRUE(service.waitForEvents([](const auto& events) { return events.size() == 3; }));
    EXPECT_EQ(service.events(), (std::vector<std::string>{"match m", "send c", "start"}));
    EXPECT_TRUE(logHas("DB Error: a stored message without a 16-byte id was left out\n"));
    EXPECT_TRUE(logHas("DB Error: a stored message of 3 bytes that is no whole message was left out\n"));
}

TEST_F(OutboxTest, TheOutboxIsATableOfVersionTwo)
{
    storeBeforeStart("schema", {});
    const OutboxFile outbox("schema");
    EXPECT_EQ(outbox.path, folders.Temp("db/os_schema.db"));
    EXPECT_EQ(outbox.number("pragma user_version"), 2);
    // Counts only the listed names, so the result is 8 exactly when each of these columns exists;
    // further columns would not show here.
    EXPECT_EQ(outbox.number("select count(*) from pragma_table_info('netmessage') where name in "
                           "('created', 'bin', 'uuid', 'matchID', 'latestStateID', 'score0', 'score1', 'userID')"),
              8);
    // A name that would lead out of the folder, or no name at all, gives an empty path rather than
    // a file somewhere else.
    EXPECT_TRUE(MessageStore::pathFor("../escape").empty());
    EXPECT_TRUE(MessageStore::pathFor("").empty());
}

// An outbox of the versions whose rows named no account is read as it is: its rows go under
// whichever session is logged in, and it gains the column in which new rows name theirs.
TEST_F(OutboxTest, AnOutboxWithoutAccountsKeepsItsRowsAndGainsTheColumn)
{
    const OutboxFile outbox("earlier");
    {
        std::filesystem::create_directories(std::filesystem::path(outbox.path).parent_path());
        sqlite3* db = nullptr;
        // Unlike OutboxFile, this open creates the file, so the table can be laid out by hand
        // without the userID column before a store has touched it.
        ASSERT_EQ(sqlite3_open(outbox.path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "create table if not exists netmessage (created numeric, bin blob, uuid blob, "
                               "matchID text, latestStateID text, score0, score1);"
                               "pragma user_version = 2;"
                               "insert into netmessage values (1.0, x'0D000161', x'00112233445566778899AABBCCDDEEFF', "
                               "'m', 's', 4, 2);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    {
        MessageStore store;
        ASSERT_TRUE(store.open("earlier"));
        EXPECT_FALSE(store.wasDamaged());
        const auto rows = store.readAll();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].matchId, "m");
        EXPECT_EQ(rows[0].message->getScore(0), 4);
        // A row from before the column existed reads back with an empty account instead of being
        // dropped.
        EXPECT_EQ(rows[0].account, "");
        // The fourth argument names the account. Only the new row gets "u7"; the old one keeps its
        // empty account beside it.
        store.store(*textMessage("b"), "m", "s", "u7");
        const auto both = store.readAll();
        ASSERT_EQ(both.size(), 2u);
        EXPECT_EQ(both[1].account, "u7");
        EXPECT_EQ(store.accountOf(both[1].message->getId()), "u7");
    }
    EXPECT_EQ(outbox.number("select count(*) from pragma_table_info('netmessage') where name = 'userID'"), 1);
    // The column was added in place: an outbox that merely lacks it must not be taken for a
    // foreign file and moved away.
    EXPECT_FALSE(std::filesystem::exists(outbox.path + ".damaged"));
    // Opened again, the brought-up-to-date file is an outbox like any other.
    MessageStore again;
    ASSERT_TRUE(again.open("earlier"));
    EXPECT_FALSE(again.wasDamaged());
    EXPECT_EQ(again.readAll().size(), 2u);
}

// The text file is found unusable when the service first needs its outbox. It must be kept byte
// for byte under the ".damaged" name, while the new turn is stored in a fresh database at the old
// path and sent as usual.
TEST_F(OutboxTest, AFileThatIsNoDatabaseIsMovedAsideAndANewOutboxStarts)
{
    const OutboxFile outbox("broken");
    writeFile(outbox.path, "this is not a database, but it might be someone's data\n");
    TestService service("broken");
    int64_t rowsWhileSending = -1;
    service.answer = [&](const NetworkMessage&) {
        // Counted during the send because the row disappears after the answer. The -1 it started
        // with would remain if the callback never ran.
        rowsWhileSending = outbox.rowCount();
        return OnlineService::SEND_OK;
    };
    service.sendMessage(textMessage("turn"));
    const auto updates = pollUpdates(service, 2);
    ASSERT_EQ(updates.size(), 2u);
    // The player hears that a kept turn may be lost.
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::MessageSendFailure);
    // The warning is about turns of an earlier run, so it belongs to no command of this one. It
    // comes ahead of the new turn's own success.
    EXPECT_EQ(updates[0]->getCommandId(), kNoCommandId);
    ASSERT_TRUE(updates[0]->text());
    EXPECT_NE(updates[0]->text()->find("A turn you played may not have reached"), std::string::npos);
    EXPECT_EQ(updates[1]->getKind(), OnlineServiceUpdate::MessageSendSuccess);
    EXPECT_EQ(rowsWhileSending, 1);
    EXPECT_EQ(readTextFile(outbox.path + ".damaged"), "this is not a database, but it might be someone's data\n");
    EXPECT_TRUE(logHas("DB Error: the outbox " + outbox.path + " is not a database or is damaged; moved it to " +
                       outbox.path + ".damaged and started a new one\n"));
}

// SQLite opens the outbox's files itself, a hot journal only for reading, which on a pipe
// waits for a writer: a pipe in the place of any of them sets the whole outbox aside.
TEST_F(OutboxTest, APipeInThePlaceOfAnyOutboxFileSetsTheOutboxAside)
{
    std::vector<std::string> suffixes = MessageStore::journalSuffixes();
    // The empty suffix stands for the database file itself, so the loop covers it along with the
    // journals.
    suffixes.insert(suffixes.begin(), "");
    for (size_t i = 0; i < suffixes.size(); ++i) {
        const std::string& suffix = suffixes[i];
        SCOPED_TRACE("the database" + suffix);
        // Each round has its own outbox, "piped0" for the database and "piped1" for the first
        // journal suffix, so nothing set aside in one round is in the way of the next.
        const std::string name = "piped" + std::to_string(i);
        const OutboxFile outbox(name);
        storeBeforeStart(name, {{textMessage("kept"), "m", "s"}});
        const std::string pipe = outbox.path + suffix;
        // mkfifo fails if the name is taken. For a journal that does not exist, remove simply
        // returns false.
        std::filesystem::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        MessageStore store;
        // Opened on another thread so that a blocked open shows up as a failure after ten seconds
        // rather than hanging the whole run.
        auto opening = std::async(std::launch::async, [&] { return store.open(name); });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the open waits on the pipe";
            // A reader blocked on a pipe goes on once a writer opens it. O_NONBLOCK makes this
            // open fail at once if no reader is there, so the rescue cannot hang itself.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            // The task uses this round's store and name by reference, so it has to end before the
            // round does.
            opening.wait();
            ::close(writer);
            continue;
        }
        EXPECT_TRUE(opening.get());
        EXPECT_TRUE(store.wasDamaged());
        struct stat info;
        // Looks at the file type without opening it, since opening the pipe could block again. The
        // suffix goes behind ".damaged", so a journal stays paired with its database under the new
        // name.
        EXPECT_TRUE(::lstat((outbox.path + ".damaged" + suffix).c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
        store.store(*textMessage("new"), "m", "s");
        // Only "new" is there; "kept" went away with the old database, even when the pipe stood in
        // a journal's place.
        EXPECT_EQ(store.readAll().size(), 1u);
    }
}

TEST_F(OutboxTest, ADamagedDatabaseIsMovedAside)
{
    const OutboxFile outbox("damaged");
    {
        MessageStore store;
        ASSERT_TRUE(store.open("damaged"));
        // Forty messages of 1500 bytes come to 60000, so the file is well past the range
        // overwritten below. The letters start over after 26.
        for (int i = 0; i < 40; ++i)
            store.store(*textMessage(std::string(1500, char('a' + i % 26))), "m", "s");
    }
    // Scribble over the table's pages, past the database header.
    std::string bytes = readTextFile(outbox.path);
    ASSERT_GT(bytes.size(), 16384u);
    // Overwrites 8192 bytes in the middle and leaves the start intact, so the file still looks
    // like a database. The byte depends on i: 4096 gives 0xA5, 4097 gives 0xA5 ^ 0x1F = 0xBA.
    for (size_t i = 4096; i < 12288; ++i)
        bytes[i] = char(0xA5 ^ (i * 31));
    writeFile(outbox.path, bytes);

    TestService service("damaged");
    service.sendMessage(textMessage("turn"));
    const auto updates = pollUpdates(service, 2);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::MessageSendFailure);
    EXPECT_EQ(readTextFile(outbox.path + ".damaged"), bytes);
    EXPECT_TRUE(logHas("is not a database or is damaged; moved it to"));
}

// These files open as databases but hold a schema or format that is not the outbox's own. They
// must be refused before their contents are used, because a planted view or trigger could keep a
// query running forever.
TEST_F(OutboxTest, AFileThatHoldsMoreThanTheOutboxIsMovedAside)
{
    const struct {
        const char* name;
        const char* sql;
        // Used when sql is null: the bytes replace as many in the file at this offset. A value
        // with zero bytes needs its length given, as a plain literal would end at the first zero.
        size_t headerAt = 0; // without sql: header bytes written here
        std::string header = {};
    } cases[] = {
        // A query that never ends, behind a name the reader might select from.
        {"view", "drop table netmessage; create view netmessage as with recursive r(n) as "
                 "(select 1 union all select n + 1 from r) select n as created, n as bin, n as uuid, n as matchID, "
                 "n as latestStateID, n as score0, n as score1 from r"},
        {"trigger", "create trigger spin after insert on netmessage begin "
                    "select count(*) from (with recursive r(n) as (select 1 union all select n + 1 from r) "
                    "select n from r); end"},
        {"other table", "create table extra (x)"},
        {"other columns", "drop table netmessage; create table netmessage (created, bin, uuid)"},
        {"index", "create index byMatch on netmessage (matchID)"},
        // Formats of a later library: the schema format number at byte 44 set past what it reads,
        // and the file format it may write (byte 18), which leaves it only reading the file.
        {"later format", nullptr, 44, std::string("\0\0\0\x09", 4)},
        {"later write format", nullptr, 18, "\x9d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutboxFile outbox("foreign");
        // Every case uses the name "foreign", so the file set aside by the previous one has to go
        // first, or the comparison below could read the wrong one.
        std::filesystem::remove(outbox.path + ".damaged");
        // The stored row makes the empty readAll below meaningful: it proves a new outbox was
        // started, not the old one kept.
        storeBeforeStart("foreign", {{textMessage("kept"), "m", "s"}});
        if (c.sql) {
            outbox.execute(c.sql);
        } else {
            std::string bytes = readTextFile(outbox.path);
            ASSERT_GT(bytes.size(), 100u);
            bytes.replace(c.headerAt, c.header.size(), c.header);
            writeFile(outbox.path, bytes);
        }
        // Taken after the change and before the store opens, so it is exactly what has to turn up
        // under the ".damaged" name.
        const std::string written = readTextFile(outbox.path);
        MessageStore store;
        ASSERT_TRUE(store.open("foreign"));
        EXPECT_TRUE(store.readAll().empty());
        EXPECT_EQ(readTextFile(outbox.path + ".damaged"), written);
        EXPECT_TRUE(logHas("is not a database or is damaged; moved it to " + outbox.path + ".damaged"));
        // Closed before its file is deleted, so that the next case builds its outbox from nothing.
        store.close();
        std::filesystem::remove(outbox.path);
    }
}

// Something in the outbox's place that is no file at all: no turn could be kept there, so it is
// set aside, the player told, and a fresh outbox keeps the next turn.
TEST_F(OutboxTest, AnOutboxThatCannotBeOpenedIsSetAsideAndThePlayerTold)
{
    const OutboxFile outbox("blocked");
    std::filesystem::create_directories(outbox.path); // a folder where the file belongs
    // A file inside makes the folder non-empty, so it has to be moved whole with its contents
    // rather than just removed.
    writeFile(outbox.path + "/inside", "kept");
    TestService service("blocked");
    int64_t rowsWhileSending = -1;
    service.answer = [&](const NetworkMessage&) {
        rowsWhileSending = outbox.rowCount();
        return OnlineService::SEND_OK;
    };
    service.sendMessage(textMessage("turn"));
    const auto updates = pollUpdates(service, 2);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0]->getKind(), OnlineServiceUpdate::MessageSendFailure);
    ASSERT_TRUE(updates[0]->text());
    EXPECT_NE(updates[0]->text()->find("A turn you played may not have reached"), std::string::npos);
    EXPECT_EQ(updates[1]->getKind(), OnlineServiceUpdate::MessageSendSuccess);
    EXPECT_EQ(rowsWhileSending, 1);
    EXPECT_EQ(readTextFile(outbox.path + ".damaged/inside"), "kept");
    // The log gives a different reason here than for a file that is no database, while the rest,
    // the move and the warning to the player, is the same.
    EXPECT_TRUE(logHas("DB Error: the outbox " + outbox.path + " cannot be opened"));
    EXPECT_TRUE(logHas("moved it to " + outbox.path + ".damaged"));
}
