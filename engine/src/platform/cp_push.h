// Delivery of push notifications to the game: the dictionary the notification service hands
// over is flattened into a map of texts. This machine has no push service: registering
// answers that push is not enabled, and the entry point stays so a stand-in (or a test) can
// deliver a notification. The badge is the game's own counter of waiting turns.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct CP_PUSH_VALUE;
// Keys in the order the dictionary enumerates them.
using CP_PUSH_DICT = std::vector<std::pair<std::string, CP_PUSH_VALUE>>;

// A value of a kind the game does not read (dates, data ...), named by its type.
struct CP_PUSH_OTHER {
    std::string typeName;
    std::string description;
};

struct CP_PUSH_VALUE {
    CP_PUSH_VALUE(std::string text) : value(std::move(text)) {}
    CP_PUSH_VALUE(double number) : value(number) {}
    CP_PUSH_VALUE(std::shared_ptr<CP_PUSH_DICT> dict) : value(std::move(dict)) {}
    CP_PUSH_VALUE(CP_PUSH_OTHER other) : value(std::move(other)) {}
    std::variant<std::string, double, std::shared_ptr<CP_PUSH_DICT>, CP_PUSH_OTHER> value;
};

void cp_handlePush(const CP_PUSH_DICT& push);
// The fetch form: drops a dictionary equal to the last one received.
void cp_receivePush(const CP_PUSH_DICT& push, bool applicationActive);
// The application icon's badge as the last notification or the game set it.
int cp_getBadgeNumber();
// A negative number sets 0.
void cp_setBadgeNumber(int number);

// Registration with the notification service for the user (null or empty: no user). There is
// no such service here: the first call logs so, and push is never enabled.
void cp_registerForPush(const char* userId);
bool cp_isPushEnabled();
// The backend client's installation identifier (see BackendClient); empty before the backend
// keys are registered.
std::string cp_getPushInstallationId();
// The game's handlers of a notification's alert text and of a whole notification.
void cp_setNotifyCallback(void (*callback)(const char* text));
void cp_setPushReceivedCallback(void (*callback)(const std::map<std::string, std::string>& push));
