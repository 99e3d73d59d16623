// The keys of the online services and the social sign-in, as the game registers them with
// the platform at start-up (in this order):
//
//   "parse.url"  application id (not used), the backend server's base URL: kept for "parse"
//   "parse.rest" application id, REST key: nothing here (the REST client reads its own keys)
//   "parse"      application id, client key: initialises the backend client
//   "facebook"   social-login application id: the social network's sign-in
//   "twitter"    consumer key, consumer secret: the microblog's sign-in
//
// Keys are secrets: nothing here writes them to the log. This desktop has no sign-in kit of
// either social service and no sign-in with a platform account, so every social sign-in
// answers that it is not supported and nothing is ever signed in.
#pragma once

#include <map>
#include <string>

// True when a service was initialised ("parse" with an application id). Service names
// "parse.url" and "parse" are compared without case, "facebook" and "twitter" exactly.
bool cp_setServiceKeys(const char* service, const char* firstKey, const char* secondKey);

using CP_SOCIAL_CALLBACK = void (*)(const std::map<std::string, std::string>* result);
// Whether a sign-in ("parse.facebook", "parse.twitter", "parse.apple") exists here: never.
bool cp_socialLoginSupported(const char* service);
// Starts no sign-in: logs "<service> login not supported" and answers false; the callback is
// never called.
bool cp_socialLogin(const char* service, CP_SOCIAL_CALLBACK callback);
// The session token of the client's signed-in user, who is then signed out: always empty.
std::string cp_takeSocialSessionToken();
