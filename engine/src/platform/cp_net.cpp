/*
 * Walks the system's interface list and writes each matching IPv4 address over the one before, so
 * the last stays.
 */
#include "cp_net.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

const char* cp_getLocalIP()
{
    static char address[46];
    std::strcpy(address, "0.0.0.0");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return address;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before the
        // family is read.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        inet_ntop(AF_INET, &in->sin_addr, address, sizeof address);
    }
    freeifaddrs(list);
    return address;
}
