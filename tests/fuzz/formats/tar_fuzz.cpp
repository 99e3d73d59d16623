// Downloaded tar archives (bulletin, more games), gzip-compressed or plain. Each input is
// unpacked three ways: as a plain archive, as that archive gzip-compressed, and as gzip data
// itself. Properties: nothing is made outside the target folder and no link is made; the
// plain and the compressed archive unpack to the same files with the same answer; a plain
// archive unpacks to no more bytes than it holds.
#include "core/formats/Tar.h"

#include "fuzz/fuzzing.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Path below the folder -> contents ("/" for a folder).
using Listing = std::map<std::string, std::string>;

struct Unpacked {
    bool answer = false;
    Listing files;
    size_t bytes = 0;
};

Unpacked unpack(const void* data, size_t size, bool compressed)
{
    const fs::path sandbox = fuzzFolders().Temp("tar");
    fs::remove_all(sandbox);
    fs::create_directories(sandbox);
    const fs::path folder = sandbox / "out";

    Unpacked result;
    Tar::archive archive(data, size, compressed);
    result.answer = archive.untar((folder.string() + "/").c_str());

    for (const auto& entry : fs::directory_iterator(sandbox))
        fuzzRequire(entry.path() == folder, "nothing is made beside the target folder");
    if (!fs::exists(folder))
        return result;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        fuzzRequire(!entry.is_symlink(), "no link is made");
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            result.files[name] = "/";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        result.files[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        result.bytes += result.files[name].size();
    }
    return result;
}

std::vector<uint8_t> gzipped(const uint8_t* data, size_t size)
{
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&stream, uLong(size)) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Unpacked plain = unpack(data, size, false);
    fuzzRequire(plain.bytes <= size, "a plain archive unpacks to no more than it holds");

    const std::vector<uint8_t> compressed = gzipped(data, size);
    const Unpacked inflated = unpack(compressed.data(), compressed.size(), true);
    fuzzRequire(inflated.answer == plain.answer, "compressing an archive does not change the answer");
    fuzzRequire(inflated.files == plain.files, "compressing an archive does not change the files");

    unpack(data, size, true);
    return 0;
}
