#include "serviceKeys.h"

#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstdlib>
#include <sys/stat.h>

namespace {

struct Source {
    std::string ServiceKeys::*field;
    const char* key;
    const char* environment;
};

const Source kSources[] = {
    {&ServiceKeys::backendUrl, "backend.url", "KELVADOR_BACKEND_URL"},
    {&ServiceKeys::backendStatusUrl, "backend.statusUrl", "KELVADOR_BACKEND_STATUS_URL"},
    {&ServiceKeys::backendAppId, "backend.appId", "KELVADOR_BACKEND_APP_ID"},
    {&ServiceKeys::backendRestKey, "backend.restKey", "KELVADOR_BACKEND_REST_KEY"},
    {&ServiceKeys::backendClientKey, "backend.clientKey", "KELVADOR_BACKEND_CLIENT_KEY"},
    {&ServiceKeys::backendAccountUrl, "backend.accountUrl", "KELVADOR_BACKEND_ACCOUNT_URL"},
    {&ServiceKeys::backendUpdateUrl, "backend.updateUrl", "KELVADOR_BACKEND_UPDATE_URL"},
    {&ServiceKeys::socialAppId, "social.appId", "KELVADOR_SOCIAL_APP_ID"},
    {&ServiceKeys::microblogKey, "microblog.consumerKey", "KELVADOR_MICROBLOG_KEY"},
    {&ServiceKeys::microblogSecret, "microblog.consumerSecret", "KELVADOR_MICROBLOG_SECRET"},
    {&ServiceKeys::moreGamesServer, "downloads.moreGames", "KELVADOR_MOREGAMES_SERVER"},
    {&ServiceKeys::bulletinServer, "downloads.bulletin", "KELVADOR_BULLETIN_SERVER"},
};

} // namespace

ServiceKeys readServiceKeys()
{
    ServiceKeys keys;
    const std::string path = cp_homePath("services.cfg");
    struct stat info;
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        if (info.st_mode & 077)
            cp_log("Service keys: services.cfg may be read by other users; make it its owner's alone (chmod 600)\n");
        boost::property_tree::ptree tree;
        try {
            boost::property_tree::read_json(path, tree);
            for (const Source& s : kSources)
                keys.*s.field = tree.get<std::string>(s.key, "");
        } catch (const std::exception&) {
            // The parser's message quotes the file; the keys stay out of the log.
            cp_log("Service keys: services.cfg is not a JSON settings file; its keys are not used\n");
            keys = ServiceKeys();
        }
    }
    for (const Source& s : kSources)
        if (const char* value = std::getenv(s.environment))
            keys.*s.field = value;
    return keys;
}
