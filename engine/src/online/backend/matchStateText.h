// The text form in which match messages are stored on the backend: the message's payload
// compressed with zlib (or as it is, when it does not shrink) in base64.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NetworkMessage;

std::string matchStateText(const NetworkMessage& message);

// The payload a state text holds: inflated, or as decoded when it does not inflate. Empty (with
// a log line) when it is too long for a message.
std::vector<uint8_t> matchStateBytes(const std::string& text);
