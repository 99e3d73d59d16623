// An image bank: named images that travel as two files, a header (".bbk", scrambled, gzip or
// plain) listing every image's geometry and pixel format and holding the bank's palettes, and a
// data file holding the pixels of all images back to back. Loading makes one Image per listed
// image, owned by the bank, whose pixels point into one buffer of the bank; either raw (as
// stored) or formatted (converted to a target format, with an automatic mask per image).
//
// A bank also keeps a fingerprint of its files (the header's uuid, or a CRC-32 of header and
// data) in a small cache file per screen size, so the sprite caches can tell whether it changed
// since the previous run.
//
// Every number of the header is checked against the data the files really hold: a bank whose
// images would reach past its data, or whose sizes are out of range, is refused with a log line.
#pragma once

#include "core/containers/ByteBuffer.h"
#include "platform/display/Palette.h"
#include "platform/display/PixelFormat.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Image;
class SpriteSheet;

class BankFile {
public:
    // The largest side of a bank image, and the longest header a bank may have.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr size_t kMaxHeaderBytes = 64u << 20;
    static constexpr size_t kMaxDataBytes = size_t(1) << 30;

    BankFile() = default;
    ~BankFile();
    BankFile(const BankFile&) = delete;
    BankFile& operator=(const BankFile&) = delete;

    // Forgets the contents without freeing them.
    void Reset();
    // Frees the pictures. The image records live as long as the bank: Free (and so a load of
    // another file, as a new screen size loads another scale of the same pictures) empties
    // them, and a later load of a name fills its old record again; a name the new file lacks
    // keeps an empty record on no sheet. A pointer kept to a bank's image never meets freed
    // memory.
    void Free();

    // Loads header and data; formatted loads need a target. Writes the fingerprint cache.
    bool Load(const char* headerPath, bool formatted, const PixelFormat* target);
    bool LoadImageInfo(const char* headerPath);
    bool LoadImageData(const char* dataPath);
    bool FormatLoadImageData(const char* dataPath, const PixelFormat& target);
    // For a bank whose pictures only go onto a sprite sheet, which its cache may fill without
    // them: formatted loads then give the images their formatted geometry and the bank its
    // fingerprint, but convert no pixels until ConvertDeferred (which SpriteEncodeBank calls
    // before it copies pictures) reads the data file again.
    void SetDeferredFormat(bool on) { deferFormat = on; }
    bool IsFormatDeferred() const { return formatDeferred; }
    // Converts the pixels of a deferred formatted load; true when none was waiting.
    bool ConvertDeferred();
    // A deferred formatted bank whose pixels were freed reads them again at its next encode,
    // for a sheet packed afresh (another screen size). False for any other bank.
    bool DeferImageDataAgain();
    bool FormatPalettes(const PixelFormat& target);
    bool LinkMasks();
    // Converts a loaded bank to another display format.
    bool Reformat(const PixelFormat& target);

    Image* GetImage(const char* name) const;
    int32_t GetImageIndex(const char* name) const;
    Image* GetImageAt(uint32_t position) const;
    int32_t GetImageCount() const { return int32_t(imageArray.size()); }
    const std::vector<Image*>& GetImages() const { return imageArray; }
    // Copies the 1024-byte palette of the named image (names are looked up in lower case).
    bool GetPalette(const char* name, uint8_t* destination) const;
    // Whether the files differ from those the fingerprint cache recorded at the last load.
    bool HasChanged() const;
    void FreeImageData();
    bool IsFormatted() const { return formatted; }
    const std::string& GetUUID() const { return uuid; }
    int64_t GetCRC() const { return crc; }
    const std::string& GetDataFilePath() const { return dataFilePath; }
    int32_t GetPaletteCount() const { return int32_t(convertedPalettes.size()); }

    static std::string ReadUUIDCache(const char* bankPath);
    static void WriteUUIDCache(const char* bankPath, const std::string& value);
    static int64_t ReadCRCCache(const char* bankPath);
    static void WriteCRCCache(const char* bankPath, int64_t value);

private:
    void makeOwnAlphaChildren();
    // An empty record for the named image: a kept one of that name, else a new one.
    std::unique_ptr<Image> recordFor(const char* name);
    Palette* paletteAt(int32_t number) const;
    bool checkGeometry(const char* headerPath) const;
    // Without own-alpha masks, a picture stored with its alpha in the target format gets no
    // automatic mask: a sprite sheet takes that alpha from the picture itself.
    uint64_t formattedSize(const PixelFormat& target, bool ownAlphaMasks, uint64_t* stored) const;
    bool storedRowsServe(const PixelFormat& target) const;
    bool formatLoad(const char* dataPath, const PixelFormat& target, bool fingerprint, bool ownAlphaMasks);
    bool fingerprintData(const char* dataPath, uint64_t stored, bool fingerprint);

    bool formatted = false;
    bool deferFormat = false;
    // A formatted load whose pixels wait for ConvertDeferred, in this format.
    bool formatDeferred = false;
    PixelFormat deferredTarget{};
    std::vector<std::unique_ptr<Image>> images;
    // Emptied records of earlier loads: a load takes back those of its names.
    std::multimap<std::string, std::unique_ptr<Image>> keptRecords;
    std::map<std::string, int32_t> nameIndex;
    std::vector<Image*> imageArray;
    // One record per palette of the header: its colours, and its entries once converted.
    bool palettesConverted = false;
    std::vector<std::unique_ptr<Palette>> convertedPalettes;
    ByteBuffer data;
    // The automatic masks, when the pictures are the data file's bytes themselves.
    ByteBuffer maskData;
    std::string dataFilePath;
    int64_t cachedCRC = 0;
    int64_t crc = 0;
    uint64_t totalDataSize = 0;
    std::string uuid;
    std::string cachedUUID;
    std::string headerPath;
};

// Puts every image of the bank on the sheet, largest packed area first.
bool SpriteEncodeBank(BankFile* bank, SpriteSheet* sheet, bool scaleToDesign);

// Reads a whole file through the gzip reader (compressed or plain), trying name + ".gz" when
// the name itself does not open. False when neither opens, the data is corrupt, or it is
// longer than the limit.
bool readGzipFile(const char* path, ByteBuffer& out, size_t limit);
