// The 16-byte id of a command or a match message: a version-4 random UUID as raw bytes, or
// all zero for a message nobody tracks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using CommandId = std::array<uint8_t, 16>;

constexpr CommandId kNoCommandId{};

// A fresh id from the system's random source, with the version (4) and variant (10) bits set.
CommandId newCommandId();

// 32 lower-case hexadecimal digits, for log lines.
std::string commandIdText(const CommandId& id);
