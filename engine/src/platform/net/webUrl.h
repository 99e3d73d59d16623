// Which addresses the game hands to the network and to the desktop's browser: http and https
// URLs only, read as libcurl reads them.
#pragma once

#include <string>

// True for an http or https URL with a host. origin (when not null) gets its scheme, host in
// lower case and port, "https://example.org:443", by which redirects are compared.
bool isWebUrl(const std::string& url, std::string* origin = nullptr);
