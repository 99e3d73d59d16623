#include "cp_web.h"

#include "cp_http.h"
#include "launchProgram.h"
#include "webUrl.h"

#include "platform/cp_box.h"
#include "platform/cp_log.h"

namespace {

// xdg-open hands the page to the browser and ends; one that runs the browser itself is left
// to it after this long.
constexpr int kOpenWaitMs = 10000;

bool openInBrowser(const std::string& url)
{
    if (!isWebUrl(url)) {
        cp_log("Web page: only http and https addresses are opened\n");
        return false;
    }
    const int result = launchProgram({"xdg-open", url}, kOpenWaitMs);
    if (result == 0 || result == kLaunchStillRunning)
        return true;
    cp_log(result == kLaunchNotStarted ? "Web page: xdg-open is not installed\n"
                                       : "Web page: xdg-open could not open the page\n");
    return false;
}

} // namespace

bool cp_openWebPage(const char* url, bool inApp)
{
    const bool opened = openInBrowser(escapedUTF8StringFromCString(url ? url : ""));
    if (!opened)
        cp_messageBox("Restrictions Detected", "Unable to launch Web Page", false);
    return opened && !inApp;
}
