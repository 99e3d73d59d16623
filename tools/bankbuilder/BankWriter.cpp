/*
 * Collects images in memory, then writes them out as a header and a data file. AddImage copies the
 * pixels and keeps one copy of each distinct palette, which entries refer to by index. Write turns
 * the entries and palettes into tagged text, joins the pixels in the same order, and scrambles the
 * header but not the pixels. It changes nothing in the writer, so more images can be added and the
 * bank written again.
 */
#include "BankWriter.h"

#include "graphics/images/Image.h"
#include "core/formats/descramble.h"
#include "platform/files/cp_file.h"

#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool compress)
{
    if (!compress)
        return cp_writeFileAtomic(path.c_str(), bytes.data(), bytes.size());
    // The compressed bytes go to a temporary file that is renamed only once complete, so a failed
    // write leaves the file at the path as it was.
    const std::string temp = path + ".tmp";
    gzFile file = gzopen(temp.c_str(), "wb9");
    if (!file)
        return false;
    const bool ok = bytes.empty() || gzwrite(file, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
    // gzclose comes first in the test so that the file is closed even after a failed write; it
    // also flushes, so its result can reveal a late write error.
    if (gzclose(file) != Z_OK || !ok)
        return false;
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

// Drops quotes and angle brackets, which would end the attribute or tag early: a"b is stored as
// ab.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '"' && c != '<' && c != '>')
            out += c;
    return out;
}

} // namespace

bool BankWriter::AddImage(const std::string& name, const Image& image, const uint8_t* palette)
{
    const int bits = image.format.bitsPerPixel;
    // Refusal comes before anything is stored, so a failed call leaves the entries and palettes
    // unchanged.
    if (name.empty() || name.size() > 55 || (!image.pixels && image.dataSize > 0) ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    Entry e;
    e.name = name;
    e.width = image.width;
    e.height = image.height;
    e.pitch = image.pitch;
    e.fullWidth = image.fullWidth;
    e.fullHeight = image.fullHeight;
    e.xOffset = image.xOffset;
    e.yOffset = image.yOffset;
    e.bits = bits;
    e.red = uint32_t(image.format.redMask);
    e.green = uint32_t(image.format.greenMask);
    e.blue = uint32_t(image.format.blueMask);
    e.alpha = uint32_t(image.format.alphaMask);
    e.paletteNumber = -1;
    if (bits == 8 && palette) {
        std::array<uint8_t, 1024> colours;
        std::memcpy(colours.data(), palette, colours.size());
        // The match covers all 1024 bytes, so palettes that differ only in the fourth byte stay
        // separate. The number stays -1 when no palette applies.
        for (size_t i = 0; i < palettes.size() && e.paletteNumber < 0; ++i)
            if (palettes[i] == colours)
                e.paletteNumber = int(i);
        if (e.paletteNumber < 0) {
            e.paletteNumber = int(palettes.size());
            palettes.push_back(colours);
        }
    }
    e.pixels.assign(image.pixels, image.pixels + size_t(image.pitch) * size_t(image.height));
    entries.push_back(std::move(e));
    return true;
}

bool BankWriter::Write(const std::string& headerPath, bool compress) const
{
    std::string stem = headerPath;
    const size_t slash = stem.find_last_of('/');
    const size_t dot = stem.find_last_of('.');
    // A dot counts as an extension only after the last slash: "out/gui.bbk" gives "out/gui.dat",
    // while "v1.2/gui" keeps its folder and gives "v1.2/gui.dat". The header names the data file
    // without its folder.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem.resize(dot);
    const std::string dataPath = stem + ".dat";
    const std::string dataName = dataPath.substr(slash == std::string::npos ? 0 : slash + 1);

    std::string header = "<BANK datafile=\"" + escaped(dataName) + "\"";
    if (!uuid.empty())
        header += " uuid=\"" + escaped(uuid) + "\"";
    header += ">\n<IMAGELIST>\n";
    std::vector<uint8_t> data;
    // The header gives each image's size but no offset, so the pixels must be appended in the
    // order of the image lines.
    for (const Entry& e : entries) {
        char line[1024];
        std::snprintf(line, sizeof line,
                      "<IMAGE name=\"%s\" width=\"%d\" height=\"%d\" pitch=\"%d\" originalWidth=\"%d\" "
                      "originalHeight=\"%d\" xOffset=\"%d\" yOffset=\"%d\" dataSize=\"%zu\" paletteNumber=\"%d\" "
                      "bpp=\"%d\" redMask=\"%u\" greenMask=\"%u\" blueMask=\"%u\" alphaMask=\"%u\"/>\n",
                      escaped(e.name).c_str(), e.width, e.height, e.pitch, e.fullWidth, e.fullHeight, e.xOffset,
                      e.yOffset, e.pixels.size(), e.paletteNumber, e.bits, e.red, e.green, e.blue, e.alpha);
        header += line;
        data.insert(data.end(), e.pixels.begin(), e.pixels.end());
    }
    header += "</IMAGELIST>\n";
    if (!palettes.empty()) {
        header += "<PALETTELIST>\n";
        for (const auto& p : palettes) {
            header += "<PALETTE colorsUsed=\"256\">";
            for (int i = 0; i < 256; ++i)
                header += std::to_string(p[size_t(i) * 4]) + " " + std::to_string(p[size_t(i) * 4 + 1]) + " " +
                          std::to_string(p[size_t(i) * 4 + 2]) + (i % 8 == 7 ? "\n" : " ");
            header += "</PALETTE>\n";
        }
        header += "</PALETTELIST>\n";
    }
    header += "</BANK>\n";
    // Scrambling needs the finished text and comes before any compression.
    std::vector<uint8_t> scrambled(header.begin(), header.end());
    scrambleBuffer(scrambled.data(), scrambled.size());
    // The data goes first: if that fails, the header is not written.
    return writeFile(dataPath, data, compress) && writeFile(headerPath, scrambled, compress);
}
