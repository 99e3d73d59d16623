// A Boost.Iostreams source over a standard file handle, for readers that want a stream of a
// plain (unscrambled) text file. Copies share one open file, closed with the last copy.
#pragma once

#include <boost/iostreams/categories.hpp>
#include <cstdio>
#include <ios>
#include <memory>

class ifstream_cp_source {
public:
    typedef char char_type;
    typedef boost::iostreams::source_tag category;

    struct SharedFile {
        FILE* file = nullptr;
        bool atEnd = false;
        ~SharedFile();
    };

    // The path has already been through cp_path. Only input modes are allowed.
    ifstream_cp_source(const char* path, std::ios_base::openmode mode = std::ios_base::in);

    // Bytes read, or -1 at the end of the data (also for a file that could not be opened).
    std::streamsize read(char* buffer, std::streamsize n);

private:
    std::shared_ptr<SharedFile> shared;
};
