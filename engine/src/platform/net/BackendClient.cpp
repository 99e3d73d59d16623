/*
 * Holds the backend registration in memory under one mutex and keeps two small files on disk: the
 * last application identifier and this device's installation identifier. Initialise compares the
 * new identifier with the stored one and clears the local data folder when they differ.
 * InstallationId answers only after that, reading its file or making a new one.
 */
#include "BackendClient.h"

#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kAppIdDefault = "QUORVANE_PARSE_APP_ID";

// A missing file, an unreadable one and one over 256 bytes all give the empty string, so callers
// treat them alike as nothing stored.
std::string readSmallFile(const std::string& path)
{
    std::vector<char> bytes;
    if (!cp_readFile(path.c_str(), bytes) || bytes.size() > 256)
        return "";
    return std::string(bytes.begin(), bytes.end());
}

bool writePrivateFile(const std::string& folder, const std::string& name, const std::string& text)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    // The folder's result is not checked here: if it could not be made, the write below fails and
    // reports it.
    fs::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    return cp_writeFileAtomic((folder + "/" + name).c_str(), text.data(), text.size(), 0600);
}

std::string defaultsFolder()
{
    return cp_homePath("defaults");
}

std::string localDataFolder()
{
    return cp_homePath("backend");
}

// Accepts 36 characters with dashes at 8, 13, 18 and 23 and lowercase hex elsewhere, the form
// to_string writes; anything else in the file leads to a new identifier.
bool isInstallationId(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

void BackendClient::SetServerUrl(const std::string& url)
{
    std::lock_guard<std::mutex> guard(lock);
    serverUrl = url;
}

bool BackendClient::Initialise(const std::string& newAppId, const std::string& newClientKey)
{
    if (newAppId.empty()) {
        cp_log("Service keys: the backend has no application id\n");
        return false;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (builtInAppId.empty())
        builtInAppId = newAppId;
    const std::string stored = readSmallFile(defaultsFolder() + "/" + kAppIdDefault);
    if (!stored.empty() && stored != newAppId) {
        cp_log("Warning: Parse App ID changed\n");
        std::error_code ec;
        // Deleted before the new identifier is stored: if the process ends in between, the next
        // start still sees the difference and deletes again.
        fs::remove_all(localDataFolder(), ec);
        writePrivateFile(defaultsFolder(), kAppIdDefault, newAppId);
    } else if (stored.empty() && newAppId != builtInAppId) {
        writePrivateFile(defaultsFolder(), kAppIdDefault, newAppId);
    }
    appId = newAppId;
    clientKey = newClientKey;
    initialised = true;
    return true;
}

bool BackendClient::IsInitialised()
{
    std::lock_guard<std::mutex> guard(lock);
    return initialised;
}

std::string BackendClient::ServerUrl()
{
    std::lock_guard<std::mutex> guard(lock);
    return serverUrl;
}

std::string BackendClient::InstallationId()
{
    // Held across the read and the write, so two threads asking at once cannot make two different
    // identifiers.
    std::lock_guard<std::mutex> guard(lock);
    if (!initialised)
        return "";
    const std::string folder = localDataFolder();
    std::string id = readSmallFile(folder + "/installationId");
    if (isInstallationId(id))
        return id;
    id = boost::uuids::to_string(boost::uuids::random_generator()());
    if (!writePrivateFile(folder, "installationId", id)) {
        cp_log("Service keys: the installation id could not be stored\n");
        // An identifier that was not stored is withheld, as the next call would make another.
        return "";
    }
    return id;
}

void BackendClient::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    serverUrl.clear();
    appId.clear();
    clientKey.clear();
    // The files stay on disk; the next identifier registered counts as the first again.
    builtInAppId.clear();
    initialised = false;
}

BackendClient& getBackendClient()
{
    static BackendClient client;
    return client;
}
