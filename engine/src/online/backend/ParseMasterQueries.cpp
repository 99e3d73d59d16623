// The master-key reads of the developers' match viewer (built with KELVADOR_MATCH_VIEWER only). Every part of a query that comes from
// outside (a typed user name, an id from an answer) is written by the JSON writer and the whole
// clause percent-encoded, so no text can change the query's shape or reach another endpoint.
#include "ParseOnlineService.h"

#include "backendUrl.h"
#include "online/messages/JsonObject.h"

#include <boost/property_tree/ptree.hpp>

#include <algorithm>

ParseOnlineService::MasterAnswer ParseOnlineService::masterFindUser(const std::string& username,
                                                                     const std::string& masterKey)
{
    return masterGet("users/?where=" + percentEncode(JsonObject().text("username", username).str()), masterKey);
}

ParseOnlineService::MasterAnswer ParseOnlineService::masterFindMatches(const std::string& user, int limit,
                                                                        const std::string& masterKey)
{
    if (!isBackendId(user))
        return {};
    return masterGet("classes/Match/?order=-updatedAt&limit=" + std::to_string(std::clamp(limit, 1, 100)) +
                         "&where=" + percentEncode(userMatchesClause(user)),
                     masterKey);
}

ParseOnlineService::MasterAnswer ParseOnlineService::masterGet(const std::string& path, const std::string& masterKey)
{
    const std::vector<std::string> headers = {"X-Parse-Application-Id: " + appId, "Content-Type: application/json",
                                              "X-Parse-Master-Key: " + masterKey};
    HttpAnswer answer;
    exchange(url(path), nullptr, headers, answer, nullptr);
    return {answer.status, answer.body};
}

bool ParseOnlineService::readMatchOfUser(const std::string& user, const boost::property_tree::ptree& object,
                                         InternetMatch& match) const
{
    if (object.get<std::string>("game", "") != gameId)
        return false;
    readMatch(user, versionMajor, versionMinor, versionPatch, object, match);
    return true;
}
