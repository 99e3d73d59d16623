#include "MessageStore.h"

#include "online/messages/NetworkMessage.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex g_outboxLock;

const char* const kCreateTable = "create table if not exists netmessage (created numeric, bin blob, uuid blob, "
                                 "matchID text, latestStateID text, score0, score1, userID text)";
// The table as the file keeps it: SQLite stores the statement from the table's name on (and
// adds a column to its text as the last one).
const char* const kStoredTable = "CREATE TABLE netmessage (created numeric, bin blob, uuid blob, matchID text, "
                                 "latestStateID text, score0, score1, userID text)";
// An outbox of the versions before rows named their account: opened, it gains the column, and
// the rows it held belong to no account (see readAll).
const char* const kStoredTableWithoutAccount = "CREATE TABLE netmessage (created numeric, bin blob, uuid blob, "
                                               "matchID text, latestStateID text, score0, score1)";
const char* const kAddAccount = "alter table netmessage add column userID text";
const char* const kInsert =
    "insert into netmessage (created, bin, uuid, matchID, latestStateID, score0, score1, userID) "
    "values (((julianday('now') - 2440587.5)*86400.0), ?, ?, ?, ?, ?, ?, ?)";

// A prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : result(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr)) {}
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool prepared() const { return result == SQLITE_OK; }
    int prepareResult() const { return result; }
    sqlite3_stmt* get() { return statement; }
    int step() { return sqlite3_step(statement); }
    void bindId(int index, const CommandId& id) { sqlite3_bind_blob(statement, index, id.data(), int(id.size()), SQLITE_TRANSIENT); }
    void bindText(int index, const std::string& text)
    {
        sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* statement = nullptr;
    int result;
};

bool isDamage(int result)
{
    const int primary = result & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Something in the outbox's place that cannot be opened as a database at all (a folder, a
// file it may not write): no outbox could be kept there, so it is set aside as damage is.
bool isUnopenable(int result)
{
    const int primary = result & 0xff;
    return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

void closeConnection(sqlite3* db)
{
    // Busy only while a statement is left unfinalised, which this file never does; the retries
    // are bounded all the same.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (sqlite3_close(db) != SQLITE_BUSY)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cp_log("DB Error: the outbox stayed busy; closing it when its statements end\n");
    sqlite3_close_v2(db);
}

// Anything of the name, a link to nowhere too.
bool exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The first free name beside the file for a damaged outbox; empty when none is free.
std::string setAsideName(const std::string& path)
{
    for (int n = 0; n < 100; ++n) {
        const std::string candidate = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
        bool free = !exists(candidate);
        for (const std::string& suffix : MessageStore::journalSuffixes())
            free = free && !exists(candidate + suffix);
        if (free)
            return candidate;
    }
    return "";
}

// Moves the file and its journal files to a free name; the name used, or empty.
std::string setAside(const std::string& path)
{
    const std::string aside = setAsideName(path);
    // The journal files go also when the database itself is gone.
    if (aside.empty() || (exists(path) && std::rename(path.c_str(), aside.c_str()) != 0))
        return "";
    for (const std::string& suffix : MessageStore::journalSuffixes())
        if (exists(path + suffix))
            std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    return aside;
}

// The size of a file, -1 when there is none.
int64_t fileSize(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
}

uint32_t wordAt(const std::string& bytes, size_t at, bool bigEndian)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t byte = static_cast<unsigned char>(bytes[at + size_t(bigEndian ? i : 3 - i)]);
        word = (word << 8) | byte;
    }
    return word;
}

// The write-ahead log's running checksum over whole 8-byte steps, continued from sums.
void walChecksum(const std::string& bytes, size_t at, size_t length, bool bigEndian, uint32_t sums[2])
{
    for (size_t i = at; i + 8 <= at + length; i += 8) {
        sums[0] += wordAt(bytes, i, bigEndian) + sums[1];
        sums[1] += wordAt(bytes, i + 4, bigEndian) + sums[0];
    }
}

constexpr size_t kWalHeaderBytes = 32;
constexpr size_t kWalFrameHeaderBytes = 24;
// An outbox's log holds a few pages; one far larger is only checked at its header.
constexpr int64_t kWalCheckedBytes = int64_t(16) << 20;

// What is wrong with a write-ahead log that SQLite would drop in silence, or empty text. A
// header that does not check out loses the whole log; a frame of this log generation that
// does not check out, with a commit of this generation after it, loses that commit. A torn
// last transaction (a frame cut short by the end of the process) loses nothing committed.
std::string walDamage(const std::string& walPath)
{
    const int64_t size = fileSize(walPath);
    if (size <= 0)
        return "";
    if (size < int64_t(kWalHeaderBytes))
        return "its write-ahead log is cut short";
    std::ifstream in(walPath, std::ios::binary);
    std::string bytes(size_t(std::min(size, kWalCheckedBytes)), '\0');
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        return "its write-ahead log cannot be read";
    const uint32_t magic = wordAt(bytes, 0, true);
    if ((magic & 0xFFFFFFFEu) != 0x377f0682u || wordAt(bytes, 4, true) != 3007000u)
        return "its write-ahead log is overwritten";
    const bool bigEndian = (magic & 1) != 0;
    uint32_t sums[2] = {0, 0};
    walChecksum(bytes, 0, 24, bigEndian, sums);
    if (sums[0] != wordAt(bytes, 24, true) || sums[1] != wordAt(bytes, 28, true))
        return "its write-ahead log is overwritten";
    const uint32_t pageSize = wordAt(bytes, 8, true);
    const size_t frameBytes = kWalFrameHeaderBytes + (pageSize == 1 ? 65536u : pageSize);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return "its write-ahead log is overwritten";
    const uint32_t salt1 = wordAt(bytes, 16, true), salt2 = wordAt(bytes, 20, true);
    bool broken = false;
    for (size_t at = kWalHeaderBytes; at + frameBytes <= bytes.size(); at += frameBytes) {
        const bool thisGeneration = wordAt(bytes, at + 8, true) == salt1 && wordAt(bytes, at + 12, true) == salt2;
        if (broken) {
            if (thisGeneration && wordAt(bytes, at + 4, true) != 0)
                return "its write-ahead log is overwritten before a committed change";
            continue;
        }
        walChecksum(bytes, at, 8, bigEndian, sums);
        walChecksum(bytes, at + kWalFrameHeaderBytes, frameBytes - kWalFrameHeaderBytes, bigEndian, sums);
        broken = !thisGeneration || sums[0] != wordAt(bytes, at + 16, true) || sums[1] != wordAt(bytes, at + 20, true);
    }
    return "";
}

// Damage that SQLite takes in silence, looked for before it opens the outbox; empty text when
// none. SQLite reads an empty database file as a new database and drops its log: after the
// first open the file always holds at least its first page, so an empty one was emptied.
std::string damageBeforeOpen(const std::string& path)
{
    // SQLite opens its files with no thought of a pipe: a hot journal's open would wait for a
    // writer, and a log or shared memory of another kind fails every step after the open.
    for (const std::string& suffix : MessageStore::journalSuffixes()) {
        struct stat info;
        if (::lstat((path + suffix).c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            return std::string("its file ") + path.substr(path.rfind('/') + 1) + suffix + " is not a regular file";
    }
    const int64_t size = fileSize(path);
    if (size < 0)
        return "";
    if (size == 0)
        return "the database file is empty";
    return walDamage(path + "-wal");
}

bool isPlainName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::string columnText(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_TEXT)
        return "";
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return std::string(text, size_t(sqlite3_column_bytes(row, column)));
}

int32_t columnScore(sqlite3_stmt* row, int column)
{
    return sqlite3_column_type(row, column) == SQLITE_INTEGER ? int32_t(sqlite3_column_int(row, column)) : 0;
}

// While the file is looked at, its schema is all that can fail with a plain error (a format
// of a later library, "unsupported file format", among them): such a file is no outbox of ours.
// A schema record whose length field is past any allocation fails as "out of memory" or "too
// big" although nothing ran short: it is damage too (the file is only moved aside, never lost).
bool isDamageOfAFileLookedAt(int result)
{
    const int primary = result & 0xff;
    return isDamage(result) || primary == SQLITE_ERROR || primary == SQLITE_NOMEM || primary == SQLITE_TOOBIG;
}

// Whether the file holds nothing but what this program writes, or nothing at all: a view or a
// trigger of the file's making would run a query of its choosing at every read. withoutAccount:
// the table is an earlier version's.
bool holdsOnlyTheOutboxTable(sqlite3* db, int& result, bool& withoutAccount)
{
    withoutAccount = false;
    Statement schema(db, "select type, name, sql from sqlite_schema");
    if (!schema.prepared()) {
        result = schema.prepareResult();
        return false;
    }
    while ((result = schema.step()) == SQLITE_ROW) {
        const std::string table = columnText(schema.get(), 2);
        withoutAccount = table == kStoredTableWithoutAccount;
        if (columnText(schema.get(), 0) != "table" || columnText(schema.get(), 1) != "netmessage" ||
            (table != kStoredTable && !withoutAccount)) {
            result = SQLITE_CORRUPT;
            return false;
        }
    }
    return result == SQLITE_DONE;
}

} // namespace

MessageStore::~MessageStore()
{
    close();
}

std::mutex& MessageStore::lock()
{
    return g_outboxLock;
}

const std::vector<std::string>& MessageStore::journalSuffixes()
{
    static const std::vector<std::string> suffixes = {"-wal", "-shm", "-journal"};
    return suffixes;
}

std::string MessageStore::pathFor(const std::string& serviceName)
{
    if (!isPlainName(serviceName))
        return "";
    const std::string folder = cp_tempPath("db");
    return folder.empty() ? "" : folder + "/os_" + serviceName + ".db";
}

bool MessageStore::open(const std::string& serviceName)
{
    std::lock_guard<std::mutex> guard(lock());
    if (db)
        return true;
    const std::string path = pathFor(serviceName);
    if (path.empty()) {
        cp_log("DB Open Error: no outbox for the back end \"%s\"\n", serviceName.c_str());
        return false;
    }
    cp_makeDirectory(path.substr(0, path.rfind('/')).c_str());
    damaged = false;
    const std::string silentDamage = damageBeforeOpen(path);
    if (!silentDamage.empty())
        cp_log("DB Error: the outbox %s is damaged: %s\n", path.c_str(), silentDamage.c_str());
    OpenResult result = silentDamage.empty() ? openFile(path) : OpenResult::Damaged;
    if (result == OpenResult::Unopenable) {
        cp_log("DB Error: the outbox %s cannot be opened; it is set aside as damaged\n", path.c_str());
        result = OpenResult::Damaged;
    }
    if (result == OpenResult::Damaged) {
        damaged = true;
        const std::string aside = setAside(path);
        if (aside.empty()) {
            cp_log("DB Error: the outbox %s is damaged and could not be moved aside\n", path.c_str());
        } else {
            cp_log("DB Error: the outbox %s is not a database or is damaged; moved it to %s and started a new one\n",
                   path.c_str(), aside.c_str());
            result = openFile(path);
        }
    }
    if (damaged && result != OpenResult::Open)
        cp_log("DB Error: no outbox this time: turns are sent but not kept\n");
    if (sqlite3_threadsafe() == 0)
        cp_log("Warning: sqlite is not compiled in threadsafe mode\n");
    return result == OpenResult::Open;
}

MessageStore::OpenResult MessageStore::openFile(const std::string& path)
{
    sqlite3* handle = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        cp_log("DB Open Error: %s\n", handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
        sqlite3_close(handle);
        if (isUnopenable(result))
            return OpenResult::Unopenable;
        return isDamage(result) ? OpenResult::Damaged : OpenResult::Failed;
    }
    sqlite3_busy_timeout(handle, 1000);
    // The file comes from disk, where anyone may have written it: its schema runs nothing.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

    // A file that is not a database fails here already; a damaged one answers with its faults.
    bool damaged = false;
    bool unopenable = false;
    bool failed = false;
    {
        Statement check(handle, "PRAGMA quick_check");
        if (!check.prepared()) {
            cp_log("DB Prepare Error while opening: %s\n", sqlite3_errmsg(handle));
            damaged = isDamageOfAFileLookedAt(check.prepareResult());
            unopenable = isUnopenable(check.prepareResult());
            failed = true;
        } else {
            result = check.step();
            const bool ok = result == SQLITE_ROW && columnText(check.get(), 0) == "ok";
            if (!ok) {
                cp_log("DB Step Error while opening: %s\n",
                       result == SQLITE_ROW ? columnText(check.get(), 0).c_str() : sqlite3_errmsg(handle));
                damaged = result == SQLITE_ROW || isDamageOfAFileLookedAt(result);
                unopenable = isUnopenable(result);
                failed = true;
            }
        }
    }
    // A header naming a file format this library may only read leaves the file open for
    // reading: the turns it keeps would be refused at the first write.
    if (!failed && sqlite3_db_readonly(handle, "main") == 1) {
        cp_log("DB Error while opening: the file is of a format this program may only read\n");
        unopenable = true;
        failed = true;
    }
    bool withoutAccount = false;
    if (!failed && !holdsOnlyTheOutboxTable(handle, result, withoutAccount)) {
        cp_log("DB Error while opening: the file holds more than the outbox table, or another one\n");
        damaged = isDamageOfAFileLookedAt(result);
        failed = true;
    }
    if (!failed) {
        // Every commit survives the end of the process without waiting for the disk.
        sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(handle, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        Statement create(handle, kCreateTable);
        if (!create.prepared()) {
            cp_log("DB Prepare Error while opening: %s\n", sqlite3_errmsg(handle));
            damaged = isDamage(create.prepareResult());
            unopenable = isUnopenable(create.prepareResult());
            failed = true;
        } else if ((result = create.step()) != SQLITE_DONE) {
            cp_log("DB Step Error while opening: %s\n", sqlite3_errmsg(handle));
            damaged = isDamage(result);
            unopenable = isUnopenable(result);
            failed = true;
        }
    }
    if (!failed && withoutAccount) {
        result = sqlite3_exec(handle, kAddAccount, nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) {
            cp_log("DB Error while opening: the outbox of an earlier version could not be brought up to date: %s\n",
                   sqlite3_errmsg(handle));
            damaged = isDamage(result);
            unopenable = isUnopenable(result);
            failed = true;
        }
    }
    if (failed) {
        closeConnection(handle);
        if (unopenable)
            return OpenResult::Unopenable;
        return damaged ? OpenResult::Damaged : OpenResult::Failed;
    }
    sqlite3_exec(handle, "PRAGMA user_version = 2;", nullptr, nullptr, nullptr);
    db = handle;
    return OpenResult::Open;
}

void MessageStore::checkpoint()
{
    // The write-ahead log's frames are dropped in silence when their checksums fail (a log
    // overwritten after the process ended): what the outbox holds goes into the database file
    // at once, where such damage is seen.
    int logFrames = 0, copiedFrames = 0;
    const int result = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    if (result != SQLITE_OK || copiedFrames < logFrames)
        cp_log("DB Error: the outbox's log was not copied into its file: %s (%d of %d pages)\n", sqlite3_errmsg(db),
               copiedFrames, logFrames);
}

void MessageStore::close()
{
    std::lock_guard<std::mutex> guard(lock());
    closeLocked();
}

void MessageStore::closeLocked()
{
    if (db)
        closeConnection(db);
    db = nullptr;
}

bool MessageStore::isOpen()
{
    std::lock_guard<std::mutex> guard(lock());
    return db != nullptr;
}

void MessageStore::store(const NetworkMessage& message, const std::string& matchId, const std::string& latestStateId,
                         const std::string& account)
{
    std::lock_guard<std::mutex> guard(lock());
    if (!db)
        return;
    Statement insert(db, kInsert);
    if (!insert.prepared()) {
        cp_log("DB Prepare Error: %s\n", sqlite3_errmsg(db));
        return;
    }
    sqlite3_bind_blob(insert.get(), 1, message.getBytes(), int(message.getLength()), SQLITE_TRANSIENT);
    insert.bindId(2, message.getId());
    insert.bindText(3, matchId);
    insert.bindText(4, latestStateId);
    sqlite3_bind_int(insert.get(), 5, message.getScore(0));
    sqlite3_bind_int(insert.get(), 6, message.getScore(1));
    insert.bindText(7, account);
    if (insert.step() != SQLITE_DONE)
        cp_log("DB step Error: %s\n", sqlite3_errmsg(db));
    checkpoint();
}

void MessageStore::updateMatch(const CommandId& id, const std::string& matchId, const std::string& latestStateId)
{
    std::lock_guard<std::mutex> guard(lock());
    if (!db)
        return;
    Statement update(db, "update netmessage set matchID = ?, latestStateID = ? where uuid = ?");
    if (!update.prepared()) {
        cp_log("DB Prepare Error while updating: %s\n", sqlite3_errmsg(db));
        return;
    }
    update.bindText(1, matchId);
    update.bindText(2, latestStateId);
    update.bindId(3, id);
    if (update.step() != SQLITE_DONE)
        cp_log("DB Step Error while updating: %s\n", sqlite3_errmsg(db));
    checkpoint();
}

bool MessageStore::find(const CommandId& id)
{
    std::lock_guard<std::mutex> guard(lock());
    if (!db)
        return false;
    Statement select(db, "select 1 from netmessage where uuid = ?");
    if (!select.prepared()) {
        cp_log("DB Prepare Error while finding: %s\n", sqlite3_errmsg(db));
        return false;
    }
    select.bindId(1, id);
    return select.step() == SQLITE_ROW;
}

std::string MessageStore::accountOf(const CommandId& id)
{
    std::lock_guard<std::mutex> guard(lock());
    if (!db)
        return "";
    Statement select(db, "select userID from netmessage where uuid = ?");
    if (!select.prepared()) {
        cp_log("DB Prepare Error while finding: %s\n", sqlite3_errmsg(db));
        return "";
    }
    select.bindId(1, id);
    return select.step() == SQLITE_ROW ? columnText(select.get(), 0) : "";
}

void MessageStore::remove(const CommandId& id)
{
    std::lock_guard<std::mutex> guard(lock());
    if (!db)
        return;
    Statement erase(db, "delete from netmessage where uuid = ?");
    if (!erase.prepared()) {
        cp_log("DB Prepare Error while removing: %s\n", sqlite3_errmsg(db));
        return;
    }
    erase.bindId(1, id);
    if (erase.step() != SQLITE_DONE)
        cp_log("DB Step Error while removing: %s\n", sqlite3_errmsg(db));
    checkpoint();
}

std::vector<StoredMessage> MessageStore::readAll()
{
    std::lock_guard<std::mutex> guard(lock());
    std::vector<StoredMessage> rows;
    if (!db)
        return rows;
    // Rows stored within one clock tick keep the order in which they were stored.
    Statement select(db, "select created, bin, uuid, matchID, latestStateID, score0, score1, userID from netmessage "
                         "order by created asc, rowid asc");
    if (!select.prepared()) {
        cp_log("DB Prepare error while processing: %s\n", sqlite3_errmsg(db));
        return rows;
    }
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        CommandId id{};
        if (sqlite3_column_type(row, 2) != SQLITE_BLOB || sqlite3_column_bytes(row, 2) != int(id.size())) {
            cp_log("DB Error: a stored message without a 16-byte id was left out\n");
            continue;
        }
        const auto* idBytes = static_cast<const uint8_t*>(sqlite3_column_blob(row, 2));
        std::copy(idBytes, idBytes + id.size(), id.begin());
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(row, 1));
        const int length = sqlite3_column_bytes(row, 1);
        StoredMessage stored;
        stored.message = NetworkMessage::fromStored(bytes, size_t(length), id);
        if (!stored.message) {
            cp_log("DB Error: a stored message of %i bytes that is no whole message was left out\n", length);
            continue;
        }
        stored.message->setScore(0, columnScore(row, 5));
        stored.message->setScore(1, columnScore(row, 6));
        stored.matchId = columnText(row, 3);
        stored.latestStateId = columnText(row, 4);
        stored.account = columnText(row, 7);
        rows.push_back(std::move(stored));
    }
    if (result != SQLITE_DONE)
        cp_log("DB Step Error while processing: %s\n", sqlite3_errmsg(db));
    return rows;
}
