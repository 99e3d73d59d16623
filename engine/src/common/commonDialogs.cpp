/*
 * Turns a request for either box into a list of keyword arguments and passes it through the
 * installed links to a global function of the same name. Both boxes share one helper, whose false
 * covers missing links, a missing function and a false answer from the function itself.
 */
#include "commonDialogs.h"

namespace {

const CommonDialogLinks* g_dialogLinks = nullptr;

bool call(const char* function, const CommonKeywordArgument* arguments, int count)
{
    if (!g_dialogLinks || !g_dialogLinks->isGlobalFunction(function))
        return false;
    return g_dialogLinks->callWithKeywords(function, arguments, count);
}

CommonKeywordArgument text(const char* key, const char* value)
{
    // A null value still takes its place in the list, so the counts passed below stay fixed.
    return {key, false, value, false};
}

} // namespace

void setCommonDialogLinks(const CommonDialogLinks* links)
{
    g_dialogLinks = links;
}

bool showCommonZoomMessageBox(const char* title, const char* message, bool blocking, const char* okText,
                              const char* okAlarm, const char* cancelAlarm)
{
    // Only the title and the message are required; the other texts may be null.
    if (!title || !message)
        return false;
    const CommonKeywordArgument arguments[] = {
        text("titleText", title), text("messageText", message), {"blockingFlag", true, nullptr, blocking},
        text("okText", okText),   text("okAlarm", okAlarm),     text("cancelAlarm", cancelAlarm),
    };
    return call("showCommonZoomMessageBox", arguments, 6);
}

bool showCommonZoomConfirmationBox(const char* title, const char* message, bool blocking, const char* yesText,
                                   const char* yesAlarm, const char* noText, const char* noAlarm,
                                   const char* cancelAlarm)
{
    if (!title || !message)
        return false;
    const CommonKeywordArgument arguments[] = {
        text("titleText", title),   text("messageText", message), {"blockingFlag", true, nullptr, blocking},
        text("yesText", yesText),   text("yesAlarm", yesAlarm),   text("noText", noText),
        text("noAlarm", noAlarm),   text("cancelAlarm", cancelAlarm),
    };
    // The count must match the entries above, eight here.
    return call("showCommonZoomConfirmationBox", arguments, 8);
}
