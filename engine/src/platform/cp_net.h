// The machine's own network address.
#pragma once

// The dotted IPv4 address of the last non-loopback interface that has one, or "0.0.0.0".
// The text lives in a static buffer that the next call overwrites.
const char* cp_getLocalIP();
