/*
 * Flattens a notification's dictionary into a map of texts and passes it to the callbacks held by
 * the app delegate. cp_receivePush turns the dictionary into one comparable text, drops it when it
 * equals the last one received, and otherwise hands a copy with the application state added to
 * cp_handlePush. Calling cp_handlePush directly skips that comparison.
 */
#include "cp_push.h"

#include "cp_app.h"
#include "cp_log.h"
#include "net/BackendClient.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_badge{0};
// False until the first notification, so that one cannot count as a duplicate.
bool g_haveLast = false;
std::string g_lastKey;

// Dictionaries compare by their flattened text form.
std::string describe(const CP_PUSH_DICT& dict)
{
    // The prefixes keep the text "3" apart from the number 3. A nested badge of 3 under "aps"
    // gives "{aps={badge=n:3.000000;};}". The order of the keys counts, and a null dictionary
    // reads like an empty one.
    std::string out = "{";
    for (const auto& [key, v] : dict) {
        out += key + "=";
        if (auto* s = std::get_if<std::string>(&v.value))
            out += "s:" + *s;
        else if (auto* n = std::get_if<double>(&v.value))
            out += "n:" + std::to_string(*n);
        else if (auto* d = std::get_if<std::shared_ptr<CP_PUSH_DICT>>(&v.value))
            out += *d ? describe(**d) : "{}";
        else
            out += "o:" + std::get<CP_PUSH_OTHER>(v.value).description;
        out += ";";
    }
    return out + "}";
}

std::string numberText(double n)
{
    char buf[64];
    // The g format drops trailing zeros, so 3.0 becomes "3" and not "3.000000".
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}

} // namespace

int cp_getBadgeNumber()
{
    return g_badge;
}

void cp_setBadgeNumber(int number)
{
    g_badge = number < 0 ? 0 : number;
}

void cp_registerForPush(const char*)
{
    static std::atomic<bool> said{false};
    // exchange returns the former value, so one call alone logs the line even when several threads
    // register at once.
    if (!said.exchange(true))
        cp_log("Push: notifications are not supported on this platform\n");
}

bool cp_isPushEnabled()
{
    return false;
}

std::string cp_getPushInstallationId()
{
    return getBackendClient().InstallationId();
}

void cp_setNotifyCallback(void (*callback)(const char*))
{
    cp_getAppDelegate().g_notifyFuncPtr = callback;
}

void cp_setPushReceivedCallback(void (*callback)(const std::map<std::string, std::string>&))
{
    cp_getAppDelegate().g_pushReceived = callback;
}

void cp_handlePush(const CP_PUSH_DICT& push)
{
    cp_AppDelegate& delegate = cp_getAppDelegate();
    std::map<std::string, std::string> flat;
    for (const auto& [key, v] : push) {
        if (auto* s = std::get_if<std::string>(&v.value)) {
            flat[key] = *s;
        } else if (auto* n = std::get_if<double>(&v.value)) {
            flat[key] = numberText(*n);
        } else if (auto* d = std::get_if<std::shared_ptr<CP_PUSH_DICT>>(&v.value)) {
            // The loop below dereferences the pointer, so a null dictionary is passed over.
            if (!*d)
                continue;
            // Of a nested dictionary only "alert" and "badge" are read, whatever its own key is;
            // other inner entries do not reach the map.
            for (const auto& [innerKey, inner] : **d) {
                if (innerKey == "alert") {
                    if (auto* alert = std::get_if<std::string>(&inner.value)) {
                        if (flat["applicationState"] == "active")
                            cp_log("Push: the device vibrates\n");
                        flat["alert"] = *alert;
                        // Runs during the loop, before the callback for the whole notification.
                        // The text belongs to the dictionary, so a callback that needs it later
                        // has to copy it.
                        if (delegate.g_notifyFuncPtr)
                            delegate.g_notifyFuncPtr(alert->c_str());
                    }
                } else if (innerKey == "badge") {
                    if (auto* badge = std::get_if<double>(&inner.value))
                        g_badge = int(*badge);
                }
            }
        } else {
            const CP_PUSH_OTHER& other = std::get<CP_PUSH_OTHER>(v.value);
            cp_consolePrintf("unhandled object %s for key %s , which is type %s", other.description.c_str(),
                             key.c_str(), other.typeName.c_str());
        }
    }
    if (delegate.g_pushReceived)
        delegate.g_pushReceived(flat);
}

void cp_receivePush(const CP_PUSH_DICT& push, bool applicationActive)
{
    const std::string key = describe(push);
    const bool duplicate = g_haveLast && key == g_lastKey;
    g_haveLast = true;
    // Each notification replaces the key, so only neighbours are compared: of A, A, B, A the
    // second alone is dropped.
    g_lastKey = key;
    if (duplicate) {
        cp_log("Double push!\n");
        return;
    }
    CP_PUSH_DICT copy = push;
    copy.emplace_back("applicationState", CP_PUSH_VALUE(std::string(applicationActive ? "active" : "inactive")));
    cp_handlePush(copy);
}
