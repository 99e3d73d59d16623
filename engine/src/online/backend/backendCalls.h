// Every request the backend client makes, as one list the client sends them from: where each
// goes, the status of its success, and what in the answer shows that the answer is the
// server's own answer about that request. A readable answer that shows nothing of the request
// (a portal's page, the answer about another match or another player, a success of another
// kind) is never taken as done.
#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>
#include <vector>

enum class BackendCall {
    LOG_IN,
    LOG_IN_BY_EMAIL,
    LOG_OUT,
    UPGRADE_SESSION,
    SIGN_UP,
    PASSWORD_RESET,
    CHANGE_USERNAME,
    CHANGE_PASSWORD,
    CHANGE_EMAIL,
    OWN_RECORD,
    FRIENDS,
    ADD_FRIEND,
    ADD_FRIEND_BY_USERNAME,
    ADD_FRIEND_BY_EMAIL,
    REMOVE_FRIEND,
    ADD_IGNORE,
    REMOVE_IGNORE,
    FRIENDS_ONLY_FILTER,
    MY_MATCHES,
    MATCH,
    REQUEST_MATCH,
    CANCEL_REQUESTS,
    INVITE,
    ACCEPT_INVITE,
    REJECT_INVITE,
    CANCEL_INVITE,
    FORFEIT,
    HIDE_MATCH,
    SERVER_STATUS,
    UPLOAD_STATE,
    COMMIT_TURN,
    COMMIT_FIRE_HINT,
    MATCH_STATE,
};

// One test of an answer. The answer's text at path is compared with a member of the request's
// body, the subject the caller names (the id in a URL, the state a new one must differ from),
// or the logged-in user's id.
struct AnswerCheck {
    enum Kind {
        SAME_AS_REQUEST,          // the text equals the request member's
        SAME_NAME_AS_REQUEST,     // ... ignoring the case of ASCII letters (names, addresses)
        SAME_AS_REQUEST_IF_ASKED, // ... when the request holds that member at all
        SAME_AS_SUBJECT,
        SAME_AS_USER,
        NEW_ID,          // a backend id other than the subject
        PRESENT,         // any non-empty text
        NAMES_USER,      // the object at path has a member named after the user (an access list)
        EMPTY,           // the whole answer is an empty object
        FLAT_TEXTS,      // the whole answer is a record of texts, nothing nested
        PLAYERS_NAME_USER, // every element at path that names its players names the user as one
        NONE_IS_USER,      // no element at path has the user's id as its member "id"
    };
    Kind kind;
    const char* path = "";
    const char* requestMember = "";
};

// What a call does on the server, once it has taken it: a request that only reads, cut off
// before its answer, left nothing behind there.
enum class CallEffect { READS, CHANGES };

struct BackendCallInfo {
    BackendCall call;
    const char* name; // for the log
    bool post;
    CallEffect effect;
    // Below the REST root (the status service's root for SERVER_STATUS); a caller may append
    // an id or a query.
    const char* path;
    int doneStatus;
    std::vector<AnswerCheck> checks;
};

// In the order of BackendCall.
const std::vector<BackendCallInfo>& backendCalls();
const BackendCallInfo& backendCall(BackendCall call);

// Whether a JSON answer shows itself the server's answer about that request (its JSON body,
// empty for a GET).
bool answerIsAbout(const BackendCallInfo& info, const boost::property_tree::ptree& answer,
                   const std::string& requestBody, const std::string& subject, const std::string& user);
