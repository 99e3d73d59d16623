// Directories, files and little-endian byte I/O.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct CP_DIRENT {
    char name[256];
    int32_t type; // CP_DT_DIR for a directory
};
constexpr int32_t CP_DT_DIR = 4;
constexpr int32_t CP_DT_FILE = 8;

struct CP_DIR {
    int32_t index = 0;
    std::vector<CP_DIRENT> entries;
};

CP_DIR* cp_opendir(const char* path);
CP_DIRENT* cp_readdir(CP_DIR* dir);
void cp_rewinddir(CP_DIR* dir);
int cp_closedir(CP_DIR* dir);
bool cp_isDirEntry(const CP_DIRENT* entry);
bool cp_isDirectory(const char* path);
// Whether the name is a regular file, found without opening it.
bool cp_isRegularFile(const char* path);
// What a name resolves to: the regular file's device and inode, so that every spelling of it
// and every link to it meet, and its size and modification time, so that a file written anew
// under the old name is another.
struct CP_FILE_IDENTITY {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, modifiedNanoseconds = 0;
    bool operator==(const CP_FILE_IDENTITY&) const = default;
};
// The identity of the regular file the name resolves to (links followed), found without
// opening it; false for anything else and for no file.
bool cp_fileIdentity(const char* path, CP_FILE_IDENTITY* identity);
// The device and inode of the folder the name resolves to (links followed), so that every
// spelling of it and every link to it meet; false for anything else and for no folder.
bool cp_folderIdentity(const char* path, CP_FILE_IDENTITY* identity);
// Whether anything of the name is there (a file, a folder, a pipe...), found without opening
// it: opening a pipe would wait for a writer.
bool cp_pathExists(const char* path);
// A further folder of downloaded content to search for weapon packs, or null when the
// platform has none. This one has none.
const char* cp_extraDataPath();
bool cp_makeDirectory(const char* path);
bool cp_deleteFile(const char* path);
int64_t cp_getFileAge(const char* path);
int64_t cp_getFileSize(FILE* file);

// Opens a file for reading ("rb") only when it is a regular file of at most `limit` bytes, its
// size in *size when asked. Names can come from content: a device, a folder or a pipe (whose
// opening would wait for a writer) is refused (EINVAL) without a byte read, a larger file too
// (EFBIG). Null, with errno, on failure.
FILE* cp_openRegularFile(const char* path, size_t limit, int64_t* size = nullptr);

// Whole-file helpers for readers that take a file at once. False (with errno) on failure.
// Names can come from content, so only a regular file of at most `limit` bytes is read: a
// device such as /dev/zero or a huge file fails (EINVAL, EFBIG) before anything is read, and
// one that needs more memory than the system gives fails (ENOMEM).
constexpr size_t CP_READ_FILE_LIMIT = size_t(256) << 20;
bool cp_readFile(const char* path, std::vector<char>& out, size_t limit = CP_READ_FILE_LIMIT);
// The one way a file is opened for writing (flags beyond O_WRONLY | O_CREAT: O_TRUNC, O_APPEND).
// It never waits and writes only into a regular file: a pipe in the file's place would hold
// the open until something read it, and a device, a socket or a link would take the bytes
// elsewhere. Such a special file (a folder too) is set aside as NAME.damaged (or the first
// free NAME.damaged.N) with a log line, and the file is made anew; where it cannot be set
// aside nothing is written and that is logged too (-1, errno EINVAL). -1 with errno on any
// other failure.
int cp_openForWriting(const char* path, int flags, int mode = 0644);
// The same as a stream: "wb" empties the file, "ab" appends to it.
FILE* cp_fopenForWriting(const char* path, const char* mode, int permissions = 0644);
// Only the refusing open, without setting aside or logging: safe in a signal handler.
int cp_openRegularForWriting(const char* path, int flags, int mode);
// Sets aside whatever special file has the name, as cp_openForWriting does, for a writer
// that does not open the file itself. True when the name is free or a regular file.
bool cp_setAsideSpecialFile(const char* path);

// Writes to a temporary name beside the target, flushes it and renames it over the target,
// so an interrupted write never leaves a half-written file.
bool cp_writeFileAtomic(const char* path, const void* data, size_t size, int mode = 0644);
// Appends the bytes to the file, emptying it first when `restart`: a log of the game's own.
bool cp_appendToFile(const char* path, const void* data, size_t size, bool restart);

int8_t cp_readByte(FILE* file);
int16_t cp_readShort(FILE* file);
int32_t cp_readInt(FILE* file);
void cp_writeByte(int value, FILE* file);
void cp_writeShort(int value, FILE* file);
void cp_writeInt(int value, FILE* file);
void cp_storeByte(int value, void* dst);
void cp_storeShort(int value, void* dst);
void cp_storeInt(int value, void* dst);
