// Installs a downloaded gzip-compressed tar archive into a folder of its own without ever
// leaving that folder half-written: the archive is unpacked into a staging folder beside it,
// the files of the live folder that the archive does not replace are carried over, and only
// then does the staging folder take the live folder's place. A damaged, truncated, hostile or
// cancelled archive leaves the live folder as it was. Any thread; one install per folder at a
// time (the caller's lock).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// What one archive may write: as many files, and as many bytes of them, as the pictures of a
// document may be read from (DocumentBudget::kPictureSteps at pictureWork.h's cost of a file
// and of its bytes). A document of the folder may be no larger than a document is read.
constexpr uint64_t kContentMaxBytes = uint64_t(64) << 20;
constexpr uint64_t kContentMaxEntries = 4096;

// True when the archive was unpacked whole and is now the live folder's content. The
// cancel flag (may be null) abandons the install between two pieces.
bool installContentArchive(const void* data, size_t size, const std::string& liveFolder,
                           const std::atomic<bool>* cancel);

// Puts right what a process that ended part-way through an install left behind: a staging
// folder is thrown away, and a live folder moved aside but not yet replaced comes back.
void recoverContentFolder(const std::string& liveFolder);
