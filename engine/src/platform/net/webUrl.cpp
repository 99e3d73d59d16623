/*
 * Judges a URL by libcurl's own parser and builds the origin from the parsed parts.
 */
#include "webUrl.h"

#include <cctype>
#include <curl/curl.h>
#include <strings.h>

namespace {

std::string part(CURLU* handle, CURLUPart which, unsigned flags)
{
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text)
        return "";
    // Copied first, since libcurl's string must be freed with curl_free.
    std::string value = text;
    curl_free(text);
    return value;
}

} // namespace

bool isWebUrl(const std::string& url, std::string* origin)
{
    // c_str() would end at an embedded zero, leaving the rest unjudged.
    if (url.find('\0') != std::string::npos)
        return false;
    CURLU* handle = curl_url();
    if (!handle)
        return false;
    bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    const std::string scheme = ok ? part(handle, CURLUPART_SCHEME, 0) : "";
    std::string host = ok ? part(handle, CURLUPART_HOST, 0) : "";
    ok = ok && (strcasecmp(scheme.c_str(), "http") == 0 || strcasecmp(scheme.c_str(), "https") == 0) && !host.empty();
    if (ok && origin) {
        for (char& c : host)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        *origin = scheme + "://" + host + ":" + part(handle, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }
    curl_url_cleanup(handle);
    return ok;
}
