// Service keys come from the deployment's settings, reach the backend client and never the
// log; the social sign-ins and push, which this desktop lacks, answer with their failures.
#include "platform/cp_push.h"
#include "platform/net/BackendClient.h"
#include "platform/net/cp_ads.h"
#include "platform/net/cp_serviceKeys.h"
#include "platform/net/serviceKeys.h"

#include "support/TempFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Follows service keys from the settings file and the environment to the backend client, and
// checks what is stored on disk and what must stay out of the log. A test writes services.cfg or
// sets a variable, makes its call, and then looks at the returned keys, the client, the files in
// its temporary folder and the log text. The client and the environment are shared by the whole
// process, so the fixture clears both before and after each test. The log grows during a test, so
// a search for something absent covers what earlier steps wrote too.
const char* const kEnvironment[] = {
    "KELVADOR_BACKEND_URL",   "KELVADOR_BACKEND_APP_ID", "KELVADOR_BACKEND_REST_KEY", "KELVADOR_BACKEND_CLIENT_KEY",
    "KELVADOR_SOCIAL_APP_ID", "KELVADOR_MICROBLOG_KEY",  "KELVADOR_MICROBLOG_SECRET"};

class ServiceKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings from the shell that runs the tests would otherwise override the values in the
        // file.
        for (const char* name : kEnvironment)
            unsetenv(name);
        getBackendClient().Reset();
    }
    void TearDown() override
    {
        for (const char* name : kEnvironment)
            unsetenv(name);
        getBackendClient().Reset();
    }
    std::string Log() const { return readTextFile(folders.Save("log.txt")); }
    // The mode is set after writing, so the permissions a test asks for do not depend on the
    // process's umask.
    void WriteSettings(const std::string& text, int mode)
    {
        writeTextFile(folders.Save("services.cfg"), text);
        ::chmod(folders.Save("services.cfg").c_str(), mode);
    }

    TempFolders folders;
};

TEST_F(ServiceKeysTest, ReadFromTheSettingsFileAndTheEnvironment)
{
    WriteSettings(R"({"backend": {"url": "https://backend.example/1", "appId": "file-app", "restKey": "file-rest",
                     "clientKey": "file-client"}, "social": {"appId": "123456789012345"},
                     "microblog": {"consumerKey": "mk", "consumerSecret": "ms"}})",
                  0600);
    // Setting a single variable shows that the override works key by key: the other values must
    // still come from the file.
    setenv("KELVADOR_BACKEND_REST_KEY", "env-rest", 1);
    const ServiceKeys keys = readServiceKeys();
    EXPECT_EQ(keys.backendUrl, "https://backend.example/1");
    EXPECT_EQ(keys.backendAppId, "file-app");
    EXPECT_EQ(keys.backendRestKey, "env-rest"); // the environment wins
    EXPECT_EQ(keys.backendClientKey, "file-client");
    EXPECT_EQ(keys.socialAppId, "123456789012345");
    EXPECT_EQ(keys.microblogKey, "mk");
    EXPECT_EQ(keys.microblogSecret, "ms");
    // The file has mode 0600, so the warning about its permissions must not appear.
    EXPECT_EQ(Log().find("other users"), std::string::npos);
}

TEST_F(ServiceKeysTest, AFileOthersMayReadIsNamedAndABrokenOneUnused)
{
    // 0644 lets other users read the file. That earns a line in the log, but the keys are used all
    // the same.
    WriteSettings(R"({"backend": {"appId": "app", "restKey": "secret-rest"}})", 0644);
    EXPECT_EQ(readServiceKeys().backendRestKey, "secret-rest");
    EXPECT_NE(Log().find("services.cfg may be read by other users"), std::string::npos) << Log();
    // The text breaks off before its closing braces. The key can be seen in it, but nothing is
    // taken from a file that does not parse.
    WriteSettings("{\"backend\": {\"restKey\": \"half-written-secret\"", 0600);
    EXPECT_EQ(readServiceKeys().backendRestKey, "");
    EXPECT_NE(Log().find("services.cfg is not a JSON settings file"), std::string::npos) << Log();
    // Both values used so far contain this word, so one search covers the readable file and the
    // broken one.
    EXPECT_EQ(Log().find("secret"), std::string::npos) << Log();
    // fs::remove does not fail when the file is already gone, as it is once a broken one has been
    // set aside.
    fs::remove(folders.Save("services.cfg"));
    EXPECT_EQ(readServiceKeys().backendAppId, "");
}

TEST_F(ServiceKeysTest, AFileThatIsNoSettingsFileIsKeptAside)
{
    // The brackets balance, so depth is the one fault. At about 40,000 bytes it is reported as too
    // deep and not as too large.
    const std::string deep = "{\"backend\": " + std::string(20000, '[') + std::string(20000, ']') + "}";
    // This is well-formed JSON with an identifier in it, so the empty result below can come only
    // from the size limit.
    const std::string large = "{\"backend\": {\"appId\": \"" + std::string(70000, 'a') + "\"}}";
    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"nested deep", deep, "services.cfg nests too deeply for a settings file"},
        {"too large", large, "services.cfg is too large for a settings file"},
        {"half written", "{\"backend\": {\"restKey\": \"half", "services.cfg is not a JSON settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A backup from the case before would satisfy the check at the end, so it is removed
        // first.
        fs::remove(folders.Save("services.cfg.bak"));
        WriteSettings(c.text, 0600);
        EXPECT_EQ(readServiceKeys().backendAppId, "");
        EXPECT_NE(Log().find(std::string(c.fault) + "; its keys are not used, and it is kept as services.cfg.bak"),
                  std::string::npos)
            << Log().substr(0, 400);
        EXPECT_FALSE(fs::exists(folders.Save("services.cfg")));
        EXPECT_TRUE(fs::exists(folders.Save("services.cfg.bak")));
    }
    // The last case moved the file away, which leaves the name free for a folder. It must be
    // reported and yield no keys.
    fs::create_directory(folders.Save("services.cfg"));
    EXPECT_EQ(readServiceKeys().backendAppId, "");
    EXPECT_NE(Log().find("services.cfg is not a regular file"), std::string::npos);
}

TEST_F(ServiceKeysTest, RegistrationsAnswerAsEachServiceExistsHere)
{
    // The sign-in kits need the backend client first.
    EXPECT_FALSE(cp_setServiceKeys("twitter", "consumer-key-1", "consumer-secret-1"));
    // A sign-in kit answers false with or without the client, so the log line is what shows the
    // reason.
    EXPECT_NE(Log().find("Microblog sign-in needs the game's backend set up first.\n"), std::string::npos);
    EXPECT_FALSE(cp_setServiceKeys("facebook", "123456789012345", nullptr));
    EXPECT_NE(Log().find("Social sign-in needs the game's backend set up first.\n"), std::string::npos);

    // False is not a refusal here: the address comes from the third argument, and the next check
    // finds it stored. The service name is matched in capitals too.
    EXPECT_FALSE(cp_setServiceKeys("PARSE.URL", "app-id-1", "https://backend.example/1"));
    EXPECT_EQ(getBackendClient().ServerUrl(), "https://backend.example/1");
    for (const char* nothing : {"parse.rest", "unknown", "Facebook", "TWITTER"})
        EXPECT_FALSE(cp_setServiceKeys(nothing, "app-id-1", "rest-key-1")) << nothing;
    // Neither the address nor the unknown names may set up the client; the "Parse" call further
    // down does that.
    EXPECT_FALSE(getBackendClient().IsInitialised());
    EXPECT_EQ(getBackendClient().ServerUrl(), "https://backend.example/1");
    EXPECT_FALSE(cp_setServiceKeys("parse", nullptr, "client-key-1"));
    EXPECT_FALSE(cp_setServiceKeys(nullptr, "a", "b"));

    EXPECT_TRUE(cp_setServiceKeys("Parse", "app-id-1", "client-key-1"));
    EXPECT_TRUE(getBackendClient().IsInitialised());
    // With the client there, neither kit exists: false, and no requirement line.
    const size_t before = Log().size();
    EXPECT_FALSE(cp_setServiceKeys("twitter", "consumer-key-1", "consumer-secret-1"));
    EXPECT_EQ(Log().substr(before).find("requires Parse"), std::string::npos);

    // Runs last, so it covers the registrations that failed as well as the one that worked.
    for (const char* secret : {"app-id-1", "client-key-1", "rest-key-1", "consumer-key-1", "consumer-secret-1"})
        EXPECT_EQ(Log().find(secret), std::string::npos) << secret;
}

// The installation identifier names this device to the backend; it lasts until the
// application identifier changes, which also deletes the client's local data.
TEST_F(ServiceKeysTest, TheInstallationLastsUntilTheApplicationChanges)
{
    EXPECT_EQ(cp_getPushInstallationId(), ""); // no client yet
    const std::string stored = folders.Save("defaults/QUORVANE_PARSE_APP_ID");
    ASSERT_TRUE(cp_setServiceKeys("parse", "built-in-app", "client"));
    EXPECT_FALSE(fs::exists(stored)); // the identifier start-up registers is not stored
    const std::string first = cp_getPushInstallationId();
    EXPECT_EQ(first.size(), 36u);
    // Asking again must return the stored identifier and not make a new one.
    EXPECT_EQ(cp_getPushInstallationId(), first);
    struct stat info;
    ASSERT_EQ(::stat(folders.Save("backend/installationId").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The identifier differs from the first, but that one was not stored, so there is nothing to
    // compare it with. This counts as storing a first value, without a warning and without losing
    // the installation.
    ASSERT_TRUE(cp_setServiceKeys("parse", "other-app", "client"));
    EXPECT_EQ(readTextFile(stored), "other-app");
    EXPECT_EQ(cp_getPushInstallationId(), first); // stored without a change: the data stays
    EXPECT_EQ(Log().find("Warning: Parse App ID changed"), std::string::npos);

    // Now "other-app" is stored, so going back to the first identifier is a change: the old
    // installation is dropped and the next request makes a new one.
    ASSERT_TRUE(cp_setServiceKeys("parse", "built-in-app", "client"));
    EXPECT_NE(Log().find("Warning: Parse App ID changed\n"), std::string::npos);
    // The same identifier was not stored at the start, but once a stored value exists it has to be
    // replaced, or the next start would compare with the wrong one.
    EXPECT_EQ(readTextFile(stored), "built-in-app");
    const std::string second = cp_getPushInstallationId();
    EXPECT_EQ(second.size(), 36u);
    EXPECT_NE(second, first);
    ASSERT_EQ(::stat(stored.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ServiceKeysTest, SocialSignInIsNotSupportedHere)
{
    static bool called = false;
    for (const char* service : {"parse.facebook", "parse.twitter", "parse.apple", "PARSE.APPLE", "other"}) {
        EXPECT_FALSE(cp_socialLoginSupported(service)) << service;
        // The false result is the whole answer: the callback is not called, so a caller must not
        // wait for it.
        EXPECT_FALSE(cp_socialLogin(service, [](const std::map<std::string, std::string>*) { called = true; }));
        // The name is logged as the caller wrote it, so "PARSE.APPLE" needs a line of its own
        // beside "parse.apple".
        EXPECT_NE(Log().find(std::string(service) + " login not supported\n"), std::string::npos) << service;
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(cp_takeSocialSessionToken(), "");
}

TEST_F(ServiceKeysTest, PushBadgeAndAdsAnswerForADesktop)
{
    cp_setBadgeNumber(3);
    EXPECT_EQ(cp_getBadgeNumber(), 3);
    // A badge cannot be negative, so -5 is kept as 0 and replaces the 3.
    cp_setBadgeNumber(-5);
    EXPECT_EQ(cp_getBadgeNumber(), 0);
    cp_registerForPush("user-1");
    // A second registration, here with a null user, must neither fail nor repeat the message.
    cp_registerForPush(nullptr);
    EXPECT_FALSE(cp_isPushEnabled());
    const std::string log = Log();
    const size_t said = log.find("Push: notifications are not supported on this platform");
    EXPECT_NE(said, std::string::npos);
    // The search starts one character past the first match, so it finds only a second message.
    EXPECT_EQ(log.find("Push: notifications are not supported", said + 1), std::string::npos); // once

    EXPECT_FALSE(cp_adsAvailable(0));
    EXPECT_FALSE(cp_adsAvailable(1));
    EXPECT_FALSE(cp_isAdBannerVisible());
    // The corners start at 7, so the zeros below prove that the call wrote to each of them.
    int corners[4] = {7, 7, 7, 7};
    cp_getAdBannerRect(&corners[0], &corners[1], &corners[2], &corners[3]);
    // The combined bits are 0 only when all four values are 0, which is the answer for no banner.
    EXPECT_EQ(corners[0] | corners[1] | corners[2] | corners[3], 0);
    cp_disableAds();
}

} // namespace
