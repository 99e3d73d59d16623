/*
 * Wraps POSIX calls for folder listings, file queries, reading with a size limit, writing to
 * regular files only, and little-endian integers. Files are opened for writing through
 * cp_openForWriting, which tries cp_openRegularForWriting and, when something other than a regular
 * file holds the name, has cp_setAsideSpecialFile move it before a second try. The reason for a
 * failed open travels between these layers in errno, so clean-up must not overwrite it. Opening or
 * making a folder and cp_isDirectory translate the path with cp_path; the other functions use it
 * as given.
 */
#include "cp_file.h"

#include "platform/cp_log.h"
#include "cp_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// Reads the whole folder at once, "." and ".." included, so later changes to it do not show in the
// listing. The caller releases the result with cp_closedir.
CP_DIR* cp_opendir(const char* path)
{
    const std::string folder = cp_path(path);
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
        cp_consolePrintf("Unable to open directory: scandir() failed\n");
        return nullptr;
    }
    auto* dir = new CP_DIR;
    while (dirent* e = ::readdir(d)) {
        CP_DIRENT entry = {};
        std::memcpy(entry.name, e->d_name, strnlen(e->d_name, 254));
        bool isDir = e->d_type == DT_DIR;
        // Some file systems report no type, and a link's own type does not tell what it leads to.
        // stat follows the link: one to a folder counts as a folder, a dangling one as a file.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            isDir = ::stat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entry.type = isDir ? CP_DT_DIR : CP_DT_FILE;
        dir->entries.push_back(entry);
    }
    ::closedir(d);
    // readdir gives no fixed order; sorting by byte value makes the listing repeatable, with "B"
    // before "a".
    std::sort(dir->entries.begin(), dir->entries.end(),
              [](const CP_DIRENT& a, const CP_DIRENT& b) { return std::strcmp(a.name, b.name) < 0; });
    return dir;
}

CP_DIRENT* cp_readdir(CP_DIR* dir)
{
    // One record per thread, overwritten by that thread's next cp_readdir on any folder; copy what
    // must last longer.
    thread_local CP_DIRENT record;
    if (!dir || dir->index >= int32_t(dir->entries.size()))
        return nullptr;
    record = dir->entries[size_t(dir->index++)];
    return &record;
}

void cp_rewinddir(CP_DIR* dir)
{
    if (dir)
        dir->index = 0;
}

int cp_closedir(CP_DIR* dir)
{
    delete dir;
    return 1;
}

bool cp_isDirEntry(const CP_DIRENT* entry)
{
    return entry && entry->type == CP_DT_DIR;
}

bool cp_isDirectory(const char* path)
{
    struct stat st;
    return ::stat(cp_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const char* cp_extraDataPath()
{
    return nullptr;
}

bool cp_makeDirectory(const char* path)
{
    // Also false when the folder exists already or its parent does not.
    return ::mkdir(cp_path(path).c_str(), 0755) == 0;
}

bool cp_deleteFile(const char* path)
{
    return path && ::unlink(path) == 0;
}

bool cp_isRegularFile(const char* path)
{
    struct stat info;
    return path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool cp_fileIdentity(const char* path, CP_FILE_IDENTITY* identity)
{
    // stat follows links, so the identity is that of the file a link leads to.
    struct stat info;
    if (!path || !identity || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity->device = uint64_t(info.st_dev);
    identity->inode = uint64_t(info.st_ino);
    identity->size = int64_t(info.st_size);
    identity->modifiedNanoseconds = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    return true;
}

bool cp_folderIdentity(const char* path, CP_FILE_IDENTITY* identity)
{
    struct stat info;
    // Only device and inode identify a folder; size and time stay zero, so adding files to it does
    // not change its identity.
    if (!path || !identity || ::stat(path, &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    *identity = {uint64_t(info.st_dev), uint64_t(info.st_ino), 0, 0};
    return true;
}

bool cp_pathExists(const char* path)
{
    struct stat info;
    // lstat looks at the name itself, so a dangling link counts as existing.
    return path && ::lstat(path, &info) == 0;
}

int64_t cp_getFileAge(const char* path)
{
    if (!path)
        return 0;
    struct statx stx;
    // Not every file system records a creation time; the mask tells whether this one filled it in.
    if (::statx(AT_FDCWD, path, 0, STATX_BTIME, &stx) != 0 || !(stx.stx_mask & STATX_BTIME))
        return 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // Milliseconds since creation. The second term may be negative: from 8 s 900 ms to 10 s 200 ms
    // is 2000 - 700 = 1300.
    return (int64_t(now.tv_sec) - stx.stx_btime.tv_sec) * 1000 +
           (int64_t(now.tv_nsec) / 1000000 - stx.stx_btime.tv_nsec / 1000000);
}

int64_t cp_getFileSize(FILE* file)
{
    struct stat st;
    if (!file || ::fstat(fileno(file), &st) != 0)
        return 0;
    return st.st_size;
}

FILE* cp_openRegularFile(const char* path, size_t limit, int64_t* size)
{
    // Without waiting: a pipe would otherwise block the open until someone writes to it.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // Checks the open descriptor, not the path, so the file examined is the one that will be read.
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > limit) {
        // Picked before close, which may change errno.
        const int why = !known ? errno : !S_ISREG(info.st_mode) ? EINVAL : EFBIG;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it; on failure it must be closed
    // here.
    FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    if (size)
        *size = int64_t(info.st_size);
    return file;
}

bool cp_readFile(const char* path, std::vector<char>& out, size_t limit)
{
    out.clear();
    FILE* f = cp_openRegularFile(path, limit);
    if (!f)
        return false;
    char chunk[65536];
    size_t n;
    // The file may grow while it is read; the limit holds all the same.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // The bytes held never exceed the limit, so the subtraction cannot wrap. With a limit of
        // 100000 and 65536 bytes read, 34464 more still fit.
        if (n > limit - out.size()) {
            std::fclose(f);
            out.clear();
            errno = EFBIG;
            return false;
        }
        try {
            out.insert(out.end(), chunk, chunk + n);
        } catch (const std::bad_alloc&) {
            std::fclose(f);
            out.clear();
            errno = ENOMEM;
            return false;
        }
    }
    // fread returns 0 at the end and on an error alike. After an error the answer is false, but
    // the bytes read so far stay in the vector.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

namespace {

// The first name beside the file that nothing has, or empty when a hundred are taken.
std::string freeAsideName(const std::string& path)
{
    struct stat info;
    for (int n = 0; n < 100; ++n) {
        // For "a.dat" the names tried are "a.dat.damaged", then "a.dat.damaged.1" up to
        // "a.dat.damaged.99".
        const std::string candidate = path + ".damaged" + (n == 0 ? "" : "." + std::to_string(n));
        if (::lstat(candidate.c_str(), &info) != 0 && errno == ENOENT)
            return candidate;
    }
    return "";
}

// write may take only part of the data or be interrupted by a signal, so it is repeated until all
// is written. A result of 0 counts as failure, or the loop might never end.
bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

int cp_openRegularForWriting(const char* path, int flags, int mode)
{
    // Without waiting and without following a link: a pipe with no reader fails at once
    // (ENXIO), a link fails (ELOOP), and whatever opens is looked at before a byte goes in.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | flags, mode);
    struct stat info;
    if (fd < 0) {
        const int why = errno;
        // Whatever the open failed with, a link, pipe or folder in the name is reported as EINVAL,
        // the one code that makes cp_openForWriting set it aside. Other failures keep their own
        // code.
        errno = ::lstat(path, &info) == 0 && !S_ISREG(info.st_mode) ? EINVAL : why;
        return -1;
    }
    // A device, or a pipe that has a reader, opens without error, so the type is checked again
    // here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// True means that opening the name is worth trying: nothing special was found there, or it has
// been moved. Renaming keeps the thing instead of deleting it.
bool cp_setAsideSpecialFile(const char* path)
{
    struct stat info;
    if (!path || ::lstat(path, &info) != 0 || S_ISREG(info.st_mode))
        return true;
    const std::string aside = freeAsideName(path);
    if (!aside.empty() && ::rename(path, aside.c_str()) == 0) {
        cp_log("File Error: %s is not a regular file; it is kept aside as %s\n", path, aside.c_str());
        return true;
    }
    // Another thread may have moved it a moment ago.
    if (errno == ENOENT)
        return true;
    cp_log("File Error: %s is not a regular file and cannot be set aside; nothing is written to it\n", path);
    return false;
}

int cp_openForWriting(const char* path, int flags, int mode)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // Twice at most: something put back in the name at once is not chased.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = cp_openRegularForWriting(path, flags, mode);
        if (fd >= 0 || errno != EINVAL || !cp_setAsideSpecialFile(path))
            return fd;
    }
    errno = EINVAL;
    return -1;
}

FILE* cp_fopenForWriting(const char* path, const char* mode, int permissions)
{
    // A mode that does not begin with "a" empties the file, and so does a null one.
    const bool append = mode && mode[0] == 'a';
    const int fd = cp_openForWriting(path, append ? O_APPEND : O_TRUNC, permissions);
    if (fd < 0)
        return nullptr;
    FILE* file = ::fdopen(fd, append ? "ab" : "wb");
    if (!file) {
        const int why = errno;
        ::close(fd);
        errno = why;
    }
    return file;
}

bool cp_writeFileAtomic(const char* path, const void* data, size_t size, int mode)
{
    const std::string target(path);
    // Kept in the target's folder because rename cannot cross file systems. Readers of the target
    // see the old content or the complete new one.
    const std::string temp = target + ".tmp";
    const int fd = cp_openForWriting(temp.c_str(), O_TRUNC, mode);
    if (fd < 0)
        return false;
    // A temporary file left by an earlier run keeps its own permissions through the open.
    bool ok = ::fchmod(fd, mode_t(mode)) == 0 && writeAll(fd, data, size);
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // incomplete content.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

bool cp_appendToFile(const char* path, const void* data, size_t size, bool restart)
{
    // The permissions apply only when this call creates the file. Unlike cp_writeFileAtomic, a
    // failure part way leaves the bytes already written.
    const int fd = cp_openForWriting(path, restart ? O_TRUNC : O_APPEND, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, data, size);
    return (::close(fd) == 0) && written;
}

namespace {

uint32_t readLittle(FILE* file, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int c = std::fgetc(file);
        // A missing byte counts as zero, so a value cut off by the end of the file gives no error
        // here; feof tells.
        if (c == EOF)
            c = 0;
        // The first byte is the lowest whatever the machine's byte order: 34 12 (hex) gives
        // 0x1234.
        v |= uint32_t(c & 0xFF) << (8 * i);
    }
    return v;
}

void writeLittle(uint32_t v, FILE* file, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((v >> (8 * i)) & 0xFF), file);
}

// Stores byte by byte, so the destination needs no alignment.
void storeLittle(uint32_t v, void* dst, int bytes)
{
    auto* p = static_cast<unsigned char*>(dst);
    for (int i = 0; i < bytes; ++i)
        p[i] = (unsigned char)((v >> (8 * i)) & 0xFF);
}

} // namespace

int8_t cp_readByte(FILE* file) { return int8_t(readLittle(file, 1)); }
// The conversion restores the sign: the bytes FE FF give -2.
int16_t cp_readShort(FILE* file) { return int16_t(readLittle(file, 2)); }
int32_t cp_readInt(FILE* file) { return int32_t(readLittle(file, 4)); }
void cp_writeByte(int value, FILE* file) { writeLittle(uint32_t(value), file, 1); }
// Only the low 16 bits are written: 70000 is stored as 4464.
void cp_writeShort(int value, FILE* file) { writeLittle(uint32_t(value), file, 2); }
void cp_writeInt(int value, FILE* file) { writeLittle(uint32_t(value), file, 4); }
void cp_storeByte(int value, void* dst) { storeLittle(uint32_t(value), dst, 1); }
void cp_storeShort(int value, void* dst) { storeLittle(uint32_t(value), dst, 2); }
void cp_storeInt(int value, void* dst) { storeLittle(uint32_t(value), dst, 4); }
