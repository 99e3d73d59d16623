// The system clipboard's text. Line ends are LF both ways (CR LF becomes LF). Without a window
// system (headless runs, tests) the clipboard is one text kept by this process.
#pragma once

#include <string>

std::string cp_getClipboardText();
void cp_setClipboardText(const char* text);
