// A hex view and editor of a block of memory for the immediate-mode interface: rows of bytes in
// hexadecimal with their characters beside them; a click on a byte edits it with two hex digits
// (Enter writes it and moves on to the next byte) unless ReadOnly. DrawWindow begins and ends
// a window of its own, bound to Open, and sets that window's first size.
#pragma once

#include <cstddef>

class MemoryEditor {
public:
    bool Open = true;
    bool ReadOnly = false;
    int Columns = 16;

    void DrawWindow(const char* title, void* data, size_t size, size_t baseAddress = 0);
    void DrawContents(void* data, size_t size, size_t baseAddress = 0);

    // The byte being edited; size_t(-1) when none.
    size_t GetEditAddress() const { return editAddress; }

    // Writes the byte that two hex digits name; false, changing nothing, for any other text.
    static bool WriteHexByte(const char* digits, unsigned char* target);

private:
    void drawByte(unsigned char* bytes, size_t index);

    size_t editAddress = size_t(-1);
    char editDigits[3] = {};
    bool takeFocus = false;
};
