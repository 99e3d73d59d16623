// The record by which remote input forwarding sends one input event over TCP: 32 bytes,
// multi-byte fields little-endian, key codes as Windows virtual-key codes and positions as
// ten-thousandths of the screen, so the receiver replays them at its own resolution.
//
//   byte 0: the event's type (its low 8 bits; only this byte is set outside types 1 to 10)
//   types 1, 2 (key down, up): 1 wire key, 2-5 modifiers
//   type 3 (character): 1 wire key of the event's code, 2-5 modifiers, 6-9 the character
//   types 4, 9 (pointer move, touch move): 1-4 code, 5-8 modifiers or button, 9-10 x, 11-12 y,
//            13-14 dx, 15-16 dy (scaled)
//   types 5, 6, 8, 10 (buttons, touch down and up): as above without dx and dy
//   type 7 (wheel): 1-4 code, 5-6 the event's bytes 8-9, 7-8 the wheel delta, 9-10 x, 11-12 y
// Bytes not named here are zero.
#pragma once

#include "platform/input/cp_event.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t kRemoteRecordSize = 32;
using RemoteRecord = std::array<uint8_t, kRemoteRecordSize>;

// The wire code of a key code (0..255), 0 for a key the table does not hold.
uint8_t remoteWireKey(int key);
// The key code of a wire code, 0 for one the table does not hold.
int remoteLocalKey(uint8_t wire);

// A position in ten-thousandths of the screen's extent, truncated toward zero, and back in
// pixels, rounded; both kept within 16 bits, and 0 on a screen of no extent.
int16_t scaleToRemote(int pixels, int extent);
int16_t scaleFromRemote(int scaled, int extent);

// The record of the event on a screen of the given pixel size. unknownKey (when not null) gets
// the code of a key or character event whose key has no wire code, else 0.
RemoteRecord encodeRemoteEvent(const CP_EVENT& event, int screenWidth, int screenHeight, int* unknownKey);

// The event a received record stands for on this screen. False for a record the game does not
// take: a type outside 1 to 10, a key event whose wire key means nothing here, a character
// that is no Unicode scalar value.
bool decodeRemoteEvent(const RemoteRecord& record, int screenWidth, int screenHeight, CP_EVENT* event);
