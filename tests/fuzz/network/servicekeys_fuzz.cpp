// The services file ("services.cfg" in the save folder) as the save folder may hold it.
// Properties: the file is either used, and stays where it is, or kept aside as services.cfg.bak,
// and then gives no keys; no key is longer than the file.
#include "platform/cp_log.h"
#include "platform/net/serviceKeys.h"

#include "fuzz/fuzzing.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The file is looked for in the save folder, which needs the application's name; the
    // folders come first, since making them leaves the application without one.
    fuzzFolders();
    cp_setAppName("Kelvador Fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Save("services.cfg");
    writeFuzzFile(path, data, size);
    ::chmod(path.c_str(), 0600);
    const ServiceKeys keys = readServiceKeys();
    const bool used = std::filesystem::exists(path);
    const bool aside = std::filesystem::exists(path + ".bak");
    fuzzRequire(used != aside, "the file is either used or kept aside");
    const std::string* fields[] = {&keys.backendUrl,      &keys.backendStatusUrl, &keys.backendAppId,
                                   &keys.backendRestKey,  &keys.backendClientKey, &keys.backendAccountUrl,
                                   &keys.backendUpdateUrl, &keys.socialAppId,     &keys.microblogKey,
                                   &keys.microblogSecret, &keys.moreGamesServer,  &keys.bulletinServer};
    for (const std::string* field : fields) {
        fuzzRequire(field->size() <= size, "no key is longer than the file");
        fuzzRequire(!aside || field->empty(), "a file kept aside gives no keys");
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".bak");
    std::filesystem::remove(fuzzFolders().Save("log.txt"));
    return 0;
}
