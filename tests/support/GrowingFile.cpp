#include "GrowingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const std::string& GrowingFile::Text()
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    struct stat status {};
    if (fstat(fd, &status) == 0 && size_t(status.st_size) < text.size()) {
        text.clear();
        lastPiece.clear();
    }
    char buffer[65536];
    for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, off_t(text.size()))) > 0;)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}

bool GrowingFile::Holds(const std::string& piece)
{
    const size_t before = text.size();
    Text();
    // What was searched for this piece before does not hold it, except where the piece would
    // reach into what is new.
    size_t from = 0;
    if (piece == lastPiece && text.size() >= before)
        from = before >= piece.size() ? before - piece.size() + 1 : 0;
    lastPiece = piece;
    if (text.find(piece, from) == std::string::npos)
        return false;
    lastPiece.clear();
    return true;
}
