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
#include <sys/stat.h>
#include <unistd.h>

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
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            isDir = ::stat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entry.type = isDir ? CP_DT_DIR : CP_DT_FILE;
        dir->entries.push_back(entry);
    }
    ::closedir(d);
    std::sort(dir->entries.begin(), dir->entries.end(),
              [](const CP_DIRENT& a, const CP_DIRENT& b) { return std::strcmp(a.name, b.name) < 0; });
    return dir;
}

CP_DIRENT* cp_readdir(CP_DIR* dir)
{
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

bool cp_pathExists(const char* path)
{
    struct stat info;
    return path && ::lstat(path, &info) == 0;
}

int64_t cp_getFileAge(const char* path)
{
    if (!path)
        return 0;
    struct statx stx;
    if (::statx(AT_FDCWD, path, 0, STATX_BTIME, &stx) != 0 || !(stx.stx_mask & STATX_BTIME))
        return 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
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
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode) || uint64_t(info.st_size) > limit) {
        const int why = !known ? errno : !S_ISREG(info.st_mode) ? EINVAL : EFBIG;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
        if (n > limit - out.size()) {
            std::fclose(f);
            out.clear();
            errno = EFBIG;
            return false;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool cp_writeFileAtomic(const char* path, const void* data, size_t size, int mode)
{
    const std::string target(path);
    const std::string temp = target + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

namespace {

uint32_t readLittle(FILE* file, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int c = std::fgetc(file);
        if (c == EOF)
            c = 0;
        v |= uint32_t(c & 0xFF) << (8 * i);
    }
    return v;
}

void writeLittle(uint32_t v, FILE* file, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        std::fputc(int((v >> (8 * i)) & 0xFF), file);
}

void storeLittle(uint32_t v, void* dst, int bytes)
{
    auto* p = static_cast<unsigned char*>(dst);
    for (int i = 0; i < bytes; ++i)
        p[i] = (unsigned char)((v >> (8 * i)) & 0xFF);
}

} // namespace

int8_t cp_readByte(FILE* file) { return int8_t(readLittle(file, 1)); }
int16_t cp_readShort(FILE* file) { return int16_t(readLittle(file, 2)); }
int32_t cp_readInt(FILE* file) { return int32_t(readLittle(file, 4)); }
void cp_writeByte(int value, FILE* file) { writeLittle(uint32_t(value), file, 1); }
void cp_writeShort(int value, FILE* file) { writeLittle(uint32_t(value), file, 2); }
void cp_writeInt(int value, FILE* file) { writeLittle(uint32_t(value), file, 4); }
void cp_storeByte(int value, void* dst) { storeLittle(uint32_t(value), dst, 1); }
void cp_storeShort(int value, void* dst) { storeLittle(uint32_t(value), dst, 2); }
void cp_storeInt(int value, void* dst) { storeLittle(uint32_t(value), dst, 4); }
