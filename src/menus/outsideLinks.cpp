/*
 * Completes the addresses of the outside pages and hands them to cp_openWebPage, the update page
 * with the platform query added.
 */
#include "outsideLinks.h"

#include "menuTexts.h"

#include "platform/net/cp_web.h"
#include "platform/net/serviceKeys.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kUpdatePage = "/update.html";
// The server tells the platforms' downloads apart by this query.
constexpr const char* kUpdatePlatformQuery = "platform=4";

std::string withPlatformQuery(const std::string& page)
{
    // The query must stand before a "#" part: "/a?x=1#top" becomes "/a?x=1&platform=4#top".
    // Without a "#", find gives npos and min turns it into the whole length.
    const size_t fragment = std::min(page.find('#'), page.size());
    const std::string address = page.substr(0, fragment);
    return address + (address.find('?') == std::string::npos ? "?" : "&") + kUpdatePlatformQuery +
           page.substr(fragment);
}

} // namespace

void openMakerWebPage(const char* path)
{
    cp_openWebPage(makerPage(path).c_str(), false);
}

void openUpdatePage()
{
    const std::string configured = readServiceKeys().backendUpdateUrl;
    cp_openWebPage(withPlatformQuery(configured.empty() ? makerPage(kUpdatePage) : configured).c_str(), false);
}
