// Text that SDL delivers with key presses and while text input is on.
#pragma once

#include <string>

// UTF-8 from SDL as code points; invalid sequences become the replacement character.
std::u32string decodeUtf8(const char* text);

// The characters of the key press just taken from the queue: the text event that directly
// follows it, if any. A text event further back belongs to a later press and stays queued.
std::u32string takeTypedText();
