// A file that another process writes (a log), read as it grows: each look reads only what was
// added since the last and searches only that, so looking often costs no more than the file's
// size once, however long it grows. A file that became shorter was written anew: it is read
// from its start again.
#pragma once

#include <string>
#include <utility>

class GrowingFile {
public:
    explicit GrowingFile(std::string path) : path(std::move(path)) {}
    // Whether the text so far holds the piece.
    bool Holds(const std::string& piece);
    // The whole text so far.
    const std::string& Text();

private:
    std::string path;
    std::string text;
    // The piece last looked for and not found, in the text before what the last look added.
    std::string lastPiece;
};
