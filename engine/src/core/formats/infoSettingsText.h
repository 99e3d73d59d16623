// The INFO text of the settings store, on its way into Boost's INFO reader and out of its
// writer. The reader follows "#include" lines to any file on the machine, and the writer
// leaves a key bare even when it begins with "#", which the reader then takes for such a
// directive.
#pragma once

#include <string>

// Empties every line the reader would take as a directive (a "#" after the line's leading
// blanks); the line breaks stay, so line numbers do not move. Returns how many there were.
int dropInfoDirectives(std::string& text);

// Puts quotes around every written key that begins with "#".
void quoteInfoDirectiveKeys(std::string& text);
