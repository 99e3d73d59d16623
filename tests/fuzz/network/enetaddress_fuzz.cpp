// The address of an invitation as a guest reads it before it joins: the enet:// URL of the
// match's host. Properties: any text is taken or refused without throwing; what is taken is an
// enet:// URL with a port of 1 to 65535, and its address written back as a URL is taken again
// as the same address and port.
#include "online/lan/ENetOnlineService.h"

#include "fuzz/fuzzing.h"

#include <arpa/inet.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseENetUrl(url);
    if (!parsed)
        return 0;
    fuzzRequire(url.rfind("enet://", 0) == 0, "only enet:// URLs are taken");
    fuzzRequire(parsed->port >= 1 && parsed->port <= 65535, "a port of 1 to 65535");
    char dotted[INET_ADDRSTRLEN] = "";
    in_addr address{};
    address.s_addr = parsed->address;
    fuzzRequire(inet_ntop(AF_INET, &address, dotted, sizeof dotted) != nullptr, "an IPv4 address");
    const auto again = parseENetUrl("enet://" + std::string(dotted) + ":" + std::to_string(parsed->port));
    fuzzRequire(again && again->address == parsed->address && again->port == parsed->port,
                "the address written back reads the same");
    return 0;
}
