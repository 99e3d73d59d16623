// What the match keeps in the temporary folder (round terrains, statistics) is named after ids
// from the network and cleaned by age; both rules live here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Files older than this go when a match starts: 30 days, in milliseconds.
constexpr int64_t TEMP_FILE_LIFETIME_MS = 2592000000LL;

// An id as a file name carries it: itself when it is 1 to 64 letters, digits, '_' and '-', else
// a hash of it, so that no id reaches outside its folder or names another file.
std::string fileId(const std::string& id);

// Every file of the folder whose name `named` accepts and whose age (`ageOf`, milliseconds) is
// above the lifetime is deleted, after a log line. A missing folder deletes nothing.
void deleteMonthOldFiles(const std::string& folder, const std::function<bool(const std::string&)>& named,
                         const std::function<int64_t(const char*)>& ageOf);
