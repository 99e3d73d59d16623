/*
 * Routes the keys of each service to the backend client and answers the social sign-in calls with
 * fixed refusals. The branches share the one client from getBackendClient, so the URL given under
 * "parse.url" is set on the same object that "parse" initialises.
 */
#include "cp_serviceKeys.h"

#include "BackendClient.h"

#include "platform/cp_log.h"

#include <cstring>
#include <strings.h>

bool cp_setServiceKeys(const char* service, const char* firstKey, const char* secondKey)
{
    if (!service)
        return false;
    BackendClient& backend = getBackendClient();
    if (strcasecmp(service, "parse.url") == 0) {
        // False here means that no service was initialised, not that the URL was refused.
        backend.SetServerUrl(secondKey ? secondKey : "");
        return false;
    }
    if (strcasecmp(service, "parse") == 0)
        return backend.Initialise(firstKey ? firstKey : "", secondKey ? secondKey : "");
    // Neither sign-in kit exists on this desktop: with the client in place the answer is
    // false as for a missing kit.
    if (std::strcmp(service, "facebook") == 0) {
        // The check only decides whether a line is logged; the answer is the same either way.
        if (!backend.IsInitialised())
            cp_log("Social sign-in needs the game's backend set up first.\n");
        return false;
    }
    if (std::strcmp(service, "twitter") == 0) {
        if (!backend.IsInitialised())
            cp_log("Microblog sign-in needs the game's backend set up first.\n");
        return false;
    }
    return false;
}

bool cp_socialLoginSupported(const char*)
{
    return false;
}

bool cp_socialLogin(const char* service, CP_SOCIAL_CALLBACK)
{
    cp_log("%s login not supported\n", service ? service : "(none)");
    return false;
}

std::string cp_takeSocialSessionToken()
{
    return "";
}
