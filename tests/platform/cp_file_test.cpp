/*
 * Checks the file layer on real files: folder listings, whole-file replacement, little-endian
 * numbers, compressed data, a Boost stream source, and writes to paths where something other than
 * a regular file stands. Tests that touch the disk set up their own TempFolders, act through the
 * cp_ functions, then look at the result with independent readers or lstat. The special-file test
 * crosses a table of writers with a table of file kinds and runs each write on a second thread,
 * because opening a pipe that has no reader can block. Several tests also read log.txt in the save
 * folder, since a refused or failed operation has to leave a line there.
 */
#include "platform/files/cp_file.h"
#include "platform/files/cp_gzip.h"
#include "platform/files/ifstream_cp_source.h"

#include "support/TempFolders.h"

#include <boost/iostreams/stream.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

TEST(Directory, ListingIsSortedWithDotEntries)
{
    TempFolders folders;
    writeTextFile(folders.Data("b.txt"), "b");
    writeTextFile(folders.Data("A.txt"), "a");
    // Gives the listing a folder to report; c.txt itself must not appear, as a listing covers one
    // level only.
    writeTextFile(folders.Data("sub/c.txt"), "c");
    CP_DIR* dir = cp_opendir(folders.Data().c_str());
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> names;
    bool subIsDir = false;
    while (CP_DIRENT* e = cp_readdir(dir)) {
        // The name is copied into a string, so the list does not depend on how long the entry
        // stays valid.
        names.push_back(e->name);
        if (names.back() == "sub")
            subIsDir = cp_isDirEntry(e);
    }
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "b.txt", "sub"}));
    EXPECT_TRUE(subIsDir);
    // The loop above ran to the null that marks the end; rewinding must make the same handle start
    // over at the first entry.
    cp_rewinddir(dir);
    EXPECT_STREQ(cp_readdir(dir)->name, ".");
    cp_closedir(dir);
    EXPECT_EQ(cp_opendir(folders.Data("missing").c_str()), nullptr);
}

TEST(Files, DeleteAndDirectoryQueries)
{
    TempFolders folders;
    writeTextFile(folders.Data("x"), "x");
    EXPECT_TRUE(cp_isDirectory(folders.Data().c_str()));
    EXPECT_FALSE(cp_isDirectory(folders.Data("x").c_str()));
    EXPECT_TRUE(cp_makeDirectory(folders.Data("new").c_str()));
    // True means that this call made the folder, not that the folder exists, so a repeat answers
    // false.
    EXPECT_FALSE(cp_makeDirectory(folders.Data("new").c_str()));
    EXPECT_TRUE(cp_deleteFile(folders.Data("x").c_str()));
    EXPECT_FALSE(cp_deleteFile(folders.Data("x").c_str()));
    EXPECT_FALSE(cp_deleteFile(nullptr));
    // An age of 0 stands for a null path as well as for a missing file, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(cp_getFileAge(nullptr), 0);
    EXPECT_EQ(cp_getFileAge(folders.Data("missing").c_str()), 0);
}

TEST(Files, AtomicWriteReplacesWholeOrNothing)
{
    TempFolders folders;
    const std::string path = folders.Save("settings");
    writeTextFile(path, "old");
    ASSERT_TRUE(cp_writeFileAtomic(path.c_str(), "new contents", 12));
    EXPECT_EQ(readTextFile(path), "new contents");
    // The contents pass through a file named like the target plus .tmp, and none may stay behind
    // after a success.
    EXPECT_FALSE(fileExists(path + ".tmp"));
    // A missing parent folder is not created on the way; the write fails and says so.
    EXPECT_FALSE(cp_writeFileAtomic(folders.Save("missing-dir/x").c_str(), "a", 1));
}

TEST(ByteIO, LittleEndianWithMissingBytesAsZero)
{
    TempFolders folders;
    const std::string path = folders.Temp("bytes");
    FILE* f = fopen(path.c_str(), "wb");
    // The two ends of the 16-bit range show that the sign survives: -32768 is stored as 00 80 and
    // must not come back as 32768.
    cp_writeShort(32767, f);
    cp_writeShort(-32768, f);
    cp_writeInt(0x12345678, f);
    cp_writeByte(-1, f);
    cp_writeByte(0x7F, f); // a short whose high byte is missing
    fclose(f);
    f = fopen(path.c_str(), "rb");
    EXPECT_EQ(cp_readShort(f), 32767);
    EXPECT_EQ(cp_readShort(f), -32768);
    EXPECT_EQ(cp_readInt(f), 0x12345678);
    EXPECT_EQ(cp_readByte(f), -1);
    // One byte, 7F, is left in the file. The absent high byte counts as zero, giving 0x007F and no
    // sign of an error.
    EXPECT_EQ(cp_readShort(f), 0x7F);
    // The size is the sum of the writes, 2 + 2 + 4 + 1 + 1 = 10, although the reading position
    // already stands at the end.
    EXPECT_EQ(cp_getFileSize(f), 10);
    fclose(f);

    unsigned char mem[4];
    // The lowest byte goes first, so 0x01020304 lies in memory as 04 03 02 01 whatever the byte
    // order of the machine.
    cp_storeInt(0x01020304, mem);
    EXPECT_EQ(mem[0], 4);
    EXPECT_EQ(mem[3], 1);
    cp_storeShort(0xABCD, mem);
    EXPECT_EQ(mem[0], 0xCD);
    EXPECT_EQ(mem[1], 0xAB);
}

TEST(Compression, RoundTripAndErrors)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "artillery ";
    std::vector<char> packed(1024);
    // The text is 200 times 10 characters, 2000 bytes, so it fits the 1024-byte buffer only
    // because it really shrinks.
    const int n = cp_compress(text.data(), int(text.size()), packed.data(), int(packed.size()));
    ASSERT_GT(n, 0);
    std::vector<char> out(text.size());
    EXPECT_EQ(cp_uncompress(packed.data(), n, out.data(), int(out.size())), int(text.size()));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    // The two error codes differ in meaning: -1 is a destination that is too small, here 1999
    // bytes for 2000, and -2 is input that is damaged or cut short.
    EXPECT_EQ(cp_uncompress(packed.data(), n, out.data(), int(out.size()) - 1), -1);
    EXPECT_EQ(cp_compress(text.data(), int(text.size()), packed.data(), 4), -1);

    std::vector<char> corrupt(packed.begin(), packed.begin() + n);
    // With its first byte changed the stream no longer begins with a valid header, which must
    // count as bad data and not as a lack of room.
    corrupt[0] = 0x12;
    EXPECT_EQ(cp_uncompress(corrupt.data(), n, out.data(), int(out.size())), -2);
    EXPECT_EQ(cp_uncompress(packed.data(), n / 2, out.data(), int(out.size())), -2) << "truncated input";

    // Empty data inflates to nothing, also into an empty destination (which has no address).
    std::vector<char> nothing(64);
    // Even no data at all compresses to a few bytes of framing, hence a positive length.
    const int empty = cp_compress("", 0, nothing.data(), int(nothing.size()));
    ASSERT_GT(empty, 0);
    EXPECT_EQ(cp_uncompress(nothing.data(), empty, nullptr, 0), 0);
    // A null destination is accepted only together with size 0; data that does not fit into it
    // gives the usual -1.
    EXPECT_EQ(cp_uncompress(packed.data(), n, nullptr, 0), -1);
}

TEST(Compression, GzipFilesAndTheirDataAreAccepted)
{
    TempFolders folders;
    const std::string path = folders.Temp("data.gz");
    gzFile gz = cp_gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    // The first four bytes are 0x12345678 with the lowest byte first, and 0xFE read as a signed
    // byte is -2. Together they use up all five bytes before the read past the end.
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFE};
    EXPECT_EQ(cp_gzwrite(bytes, sizeof bytes, gz), int(sizeof bytes));
    cp_gzclose(gz);

    gz = cp_gzopen(path.c_str(), "rb");
    EXPECT_EQ(cp_gzreadInt(gz), 0x12345678);
    EXPECT_EQ(cp_gzreadByte(gz), -2);
    EXPECT_EQ(cp_gzreadInt(gz), 0) << "past the end reads as zero";
    cp_gzclose(gz);

    const std::string raw = readTextFile(path);
    char out[16];
    // The file's bytes are passed on as they are, wrapper included: cp_uncompress has to accept
    // the gzip format as well as the output of cp_compress.
    EXPECT_EQ(cp_uncompress(raw.data(), int(raw.size()), out, sizeof out), 5);

    // A minimal gzip header: the mark 1f 8b, method 8 for deflate, no flags and no time. The
    // explicit length 10 is needed because the string holds zero bytes and would otherwise end at
    // the first of them.
    const std::string header("\x1f\x8b\x08\x00\0\0\0\0\x02\xff", 10);
    // The first file has a good header, but its data starts with ff, whose block type bits 11 are
    // invalid in deflate. The second is a good file cut in half, so its end is missing.
    const std::string broken[] = {header + "\xff\xff\xff\xff garbage", raw.substr(0, raw.size() / 2)};
    for (const std::string& bytes : broken) {
        writeTextFile(folders.Temp("corrupt.gz"), bytes);
        gz = cp_gzopen(folders.Temp("corrupt.gz").c_str(), "rb");
        char buf[64];
        EXPECT_EQ(cp_gzread(buf, sizeof buf, gz), -1) << "corrupt and truncated files report an error";
        cp_gzclose(gz);
    }
    EXPECT_NE(readTextFile(folders.Save("log.txt")).find("gzip read failed"), std::string::npos);
}

TEST(SharedFileSource, ReadsInChunksThenReportsTheEnd)
{
    TempFolders folders;
    writeTextFile(folders.Temp("ten"), "0123456789");
    writeTextFile(folders.Temp("eight"), "01234567");
    char buf[4];

    // Ten bytes in steps of four give 4, 4 and 2. The short read has already met the end, so the
    // next one answers -1.
    ifstream_cp_source ten(folders.Temp("ten").c_str(), std::ios_base::in | std::ios_base::binary);
    EXPECT_EQ(ten.read(buf, 4), 4);
    EXPECT_EQ(ten.read(buf, 4), 4);
    EXPECT_EQ(ten.read(buf, 4), 2);
    EXPECT_EQ(ten.read(buf, 4), -1);

    // When the size is a multiple of the step, the last full read does not meet the end yet. One
    // read of 0 therefore comes before the -1, and a reader must cope with both endings.
    ifstream_cp_source eight(folders.Temp("eight").c_str());
    EXPECT_EQ(eight.read(buf, 4), 4);
    EXPECT_EQ(eight.read(buf, 4), 4);
    EXPECT_EQ(eight.read(buf, 4), 0);
    EXPECT_EQ(eight.read(buf, 4), -1);

    // A file that cannot be opened does not fail in the constructor; the first read reports the
    // end, just as for a file read to its end.
    ifstream_cp_source missing(folders.Temp("missing").c_str());
    EXPECT_EQ(missing.read(buf, 4), -1);
}

// A source is for reading only: each writing or positioning flag stops the program, naming
// the condition, in every build type.
TEST(SharedFileSourceDeathTest, WritingModesStopTheProgram)
{
    TempFolders folders;
    writeTextFile(folders.Temp("abc"), "abc");
    const struct {
        std::ios_base::openmode mode;
        const char* condition;
    } cases[] = {
        {std::ios_base::app, "\\(mode & std::ios_base::app\\) == 0"},
        {std::ios_base::ate, "\\(mode & std::ios_base::ate\\) == 0"},
        {std::ios_base::out, "\\(mode & std::ios_base::out\\) == 0"},
        {std::ios_base::in | std::ios_base::trunc, "\\(mode & std::ios_base::trunc\\) == 0"},
    };
    // A death test runs the statement in a child process and matches the text as a regular
    // expression against its error output, which is why the parentheses in the conditions are
    // escaped.
    for (const auto& c : cases)
        EXPECT_DEATH((void)ifstream_cp_source(folders.Temp("abc").c_str(), c.mode), c.condition);
}

TEST(SharedFileSource, CopiesShareOnePosition)
{
    TempFolders folders;
    writeTextFile(folders.Temp("abc"), "abcdef");
    ifstream_cp_source first(folders.Temp("abc").c_str());
    char a[3] = {}, b[3] = {};
    {
        // The copy works on the same open file: the first read moves the position past abc, so the
        // copy goes on with def instead of starting over.
        ifstream_cp_source second = first;
        first.read(a, 3);
        second.read(b, 3);
    }
    EXPECT_EQ(std::string(a, 3), "abc");
    EXPECT_EQ(std::string(b, 3), "def");
    // Two full reads used up the six bytes exactly, so this is the first read to meet the end and
    // gives 0, not yet -1.
    EXPECT_EQ(first.read(a, 3), 0) << "the file is still open after the copy went away";

    boost::iostreams::stream<ifstream_cp_source> stream(folders.Temp("abc").c_str());
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "abcdef");
}

namespace {

// The things other than a regular file that can stand where the game writes one.
struct SpecialKind {
    // Also becomes part of the target's file name, so it must be unique in the table and free of
    // slashes.
    const char* kind;
    // Makes it at the path; false when the machine cannot.
    bool (*make)(const std::string& path);
};

bool makeSocket(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must fit with its closing zero, hence >= and not >. A temporary folder with a very
    // long name makes this return false, and the test then stops at its ASSERT_TRUE.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closing the descriptor does not remove the name that bind made, so the socket file stays in
    // place for the test.
    if (fd >= 0)
        ::close(fd);
    return made;
}

// The last two entries are links. Following the one to nowhere finds no file at all although the
// name is taken, so a writer that looks only at the link's target would miss it.
const SpecialKind kSpecialKinds[] = {
    {"pipe", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
    {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
    {"socket", makeSocket},
    {"link to a device", [](const std::string& p) { return ::symlink("/dev/null", p.c_str()) == 0; }},
    {"link to nowhere", [](const std::string& p) { return ::symlink("/nonexistent/kelvador", p.c_str()) == 0; }},
};

// Uses lstat so that a link counts as a link and not as what it leads to; 0 means that nothing
// stands at the path.
mode_t kindAt(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Runs the write on a thread of its own; one still waiting after ten seconds is set free by
// a reader of the pipe, so that a hang fails the test instead of holding it.
bool finishesWithoutWaiting(const std::string& pipe, const std::function<void()>& write)
{
    auto done = std::async(std::launch::async, write);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    // O_NONBLOCK lets this open return at once even when no writer is there. The reader stays open
    // until the write has ended, since a pipe that loses its last reader raises SIGPIPE in the
    // writer.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    done.wait();
    if (reader >= 0)
        ::close(reader);
    return false;
}

} // namespace

// Every writer of the file layer, on every kind of special file in the place it writes: the
// write goes on in a new regular file, and what stood there is kept aside with a log line.
TEST(Files, EveryWriterSetsASpecialFileAsideAndWritesANewOne)
{
    const struct {
        const char* writer;
        const char* specialAt; // beside the target: the temporary file of an atomic write
        std::function<bool(const std::string&)> write;
        // Null where the file cannot be compared as plain text, as with gzip output.
        const char* expected;
    } writers[] = {
        {"open", "", [](const std::string& p) {
             const int fd = cp_openForWriting(p.c_str(), O_TRUNC);
             const bool ok = fd >= 0 && ::write(fd, "opened", 6) == 6;
             return (fd < 0 || ::close(fd) == 0) && ok;
         }, "opened"},
        {"stream", "", [](const std::string& p) {
             FILE* file = cp_fopenForWriting(p.c_str(), "ab");
             return file && std::fputs("stream", file) >= 0 && std::fclose(file) == 0;
         }, "stream"},
        {"append", "", [](const std::string& p) { return cp_appendToFile(p.c_str(), "appended", 8, false); },
         "appended"},
        {"atomic", ".tmp", [](const std::string& p) { return cp_writeFileAtomic(p.c_str(), "atomic", 6); },
         "atomic"},
        {"gzip", "", [](const std::string& p) {
             gzFile gz = cp_gzopen(p.c_str(), "wb");
             return gz && cp_gzwrite("gz", 2, gz) == 2 && cp_gzclose(gz) == Z_OK;
         }, nullptr},
    };
    TempFolders folders;
    for (const auto& w : writers)
        for (const SpecialKind& k : kSpecialKinds) {
            SCOPED_TRACE(std::string(w.writer) + " on a " + k.kind);
            const std::string target = folders.Save(std::string(w.writer) + "-" + k.kind);
            // For the atomic writer and a pipe the target is atomic-pipe, the pipe stands at
            // atomic-pipe.tmp, and it must end up at atomic-pipe.tmp.damaged. For the other
            // writers target and special are the same path.
            const std::string special = target + w.specialAt;
            ASSERT_TRUE(k.make(special));
            // Noted before the write, because afterwards the same kind has to be found under the
            // .damaged name.
            const mode_t kind = kindAt(special);
            bool written = false;
            ASSERT_TRUE(finishesWithoutWaiting(special, [&] { written = w.write(target); }));
            EXPECT_TRUE(written);
            EXPECT_EQ(kindAt(target), S_IFREG);
            if (w.expected) {
                EXPECT_EQ(readTextFile(target), w.expected);
            }
            EXPECT_EQ(kindAt(special + ".damaged"), kind);
            EXPECT_NE(readTextFile(folders.Save("log.txt"))
                          .find("File Error: " + special + " is not a regular file; it is kept aside as " + special +
                                ".damaged\n"),
                      std::string::npos);
        }
}

TEST(Files, APipeWithAReaderIsNeverWrittenTo)
{
    TempFolders folders;
    const std::string path = folders.Save("zoomlog.txt");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // With a reader present, opening the pipe for writing would succeed at once, so neither a wait
    // nor an error gives it away; the writer has to look at the file type.
    EXPECT_TRUE(cp_appendToFile(path.c_str(), "line\n", 5, true));
    char byte;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the pipe";
    ::close(reader);
    EXPECT_EQ(readTextFile(path), "line\n");
    EXPECT_EQ(kindAt(path + ".damaged"), S_IFIFO);
}

// Where a special file cannot be moved, nothing is written and the log says so; the refusing
// open alone (the crash handler's) never moves anything.
TEST(Files, ASpecialFileThatCannotBeSetAsideIsSkipped)
{
    TempFolders folders;
    const std::string path = folders.Save("weapscriptlog.txt");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(cp_openRegularForWriting(path.c_str(), O_TRUNC, 0600), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(kindAt(path), S_IFIFO);

    writeTextFile(path + ".damaged", "earlier");
    // Together with plain .damaged this occupies 100 names, up to .damaged.99. With none of them
    // free the pipe has to stay where it is.
    for (int n = 1; n < 100; ++n)
        writeTextFile(path + ".damaged." + std::to_string(n), "earlier");
    EXPECT_FALSE(cp_appendToFile(path.c_str(), "line\n", 5, false));
    EXPECT_EQ(cp_openForWriting(path.c_str(), O_APPEND), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(kindAt(path), S_IFIFO);
    EXPECT_NE(readTextFile(folders.Save("log.txt"))
                  .find("File Error: " + path + " is not a regular file and cannot be set aside; nothing is written to it\n"),
              std::string::npos);
}

TEST(Files, AnAtomicWriteGivesAnEarlierTemporaryFileItsOwnPermissions)
{
    TempFolders folders;
    const std::string path = folders.Save("session");
    // A mode passed to open takes effect only when the file is created. This leftover would keep
    // its 0644 and carry it over to the target, so the writer has to set the permissions itself.
    writeTextFile(path + ".tmp", "left by a run that ended early");
    ::chmod((path + ".tmp").c_str(), 0644);
    ASSERT_TRUE(cp_writeFileAtomic(path.c_str(), "token", 5, 0600));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
