/*
 * Turns picture paths into Image objects and keeps them in one vector, whose order gives the
 * positions callers use. The general loads ask the bank, then look among the files already read,
 * then ask mayTry, and only then run the decoders one after another; the decoders share the
 * private load, which adds a node on success. When no decoder succeeds, noteUnreadable records the
 * file, and mayTry turns the next request away. The sprite sheet and display format calls walk the
 * same nodes afterwards, guided by the flags each node carries.
 */
#include "ImageList.h"

#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/images/pictureSize.h"
#include "graphics/images/pictureWork.h"
#include "graphics/banks/SpriteSheet.h"
#include "core/pathnames.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <cstring>

ImageList::ImageList() = default;

ImageList::~ImageList()
{
    Clear();
}

// Pointers handed out by earlier loads die here, because the nodes own their images. Images that
// came from a bank never became nodes and are untouched.
void ImageList::Clear()
{
    // Images hold raw pointers into the shared palettes, so they go before the palettes do.
    nodes.clear();
    palettes.clear();
    unreadable.clear();
    cursor = -1;
}

void ImageList::Reset()
{
    // Ownership has to be given up before the vectors are cleared; otherwise clearing them would
    // delete images and palettes that someone else now holds.
    for (Node& node : nodes)
        node.image.release();
    for (auto& palette : palettes)
        palette.release();
    nodes.clear();
    palettes.clear();
    unreadable.clear();
    cursor = -1;
}

Image* ImageList::Load(const char* path, const PixelFormat* format, BankFile* bank)
{
    if (!path)
        return nullptr;
    // A bank image is returned as the bank holds it: it gets no node here, so it has no position
    // in this list and the format argument has no effect on it.
    if (bank)
        if (Image* image = bank->GetImage(getFileStem(path).c_str()))
            return image;
    // FindFile answers -1 for an unknown file and GetByIndex turns that into null, so the pair
    // needs no test in between.
    if (Image* known = GetByIndex(FindFile(path)))
        return known;
    if (!mayTry(path, 1.0, false, nullptr))
        return nullptr;
    // A decoder that fails leaves no node behind, so the next one can try the same path from a
    // fresh Image.
    Image* image = LoadPNG(path, format);
    if (!image)
        image = LoadBMP(path, format);
    if (!image)
        image = LoadTGA(path, format);
    if (!image)
        image = LoadSVG(path, 1.0);
    if (!image) {
        noteUnreadable(path, 1.0, false, nullptr);
        cp_consolePrintf("Unable to load %s at %s:%i\n", path, "engine/src/imagelist", 106);
    }
    return image;
}

// Follows the order of Load, but the work record can stop it at two points: in mayTry, before any
// decoder runs, and inside the SVG loader, which receives the record as well.
Image* ImageList::LoadFormatted(const char* path, const PixelFormat& format, BankFile* bank, PictureWork* work)
{
    if (!path)
        return nullptr;
    if (bank)
        if (Image* image = bank->GetImage(getFileStem(path).c_str()))
            return image;
    if (Image* known = GetByIndex(FindFile(path)))
        return known;
    if (!mayTry(path, 1.0, false, work))
        return nullptr;
    Image* image = LoadPNGFormatted(path, format);
    if (!image)
        image = LoadBMPFormatted(path, format);
    if (!image)
        image = LoadTGAFormatted(path, format);
    // Calls load directly, since LoadSVGFormatted would go through mayTry again and spend the
    // file's steps from the work record a second time.
    if (!image)
        image = load(Kind::SVG, path, &format, true, 1.0, nullptr, work);
    if (!image) {
        noteUnreadable(path, 1.0, false, work);
        // A picture refused by the limit is not a broken file, so it gets no message here and no
        // entry in noteUnreadable.
        if (!(work && work->overLimit))
            cp_consolePrintf("Unable to load %s at %s:%i\n", path, "engine/src/imagelist", 146);
    }
    return image;
}

Image* ImageList::LoadKeepingIndexed(const char* path, const PixelFormat& format, BankFile* bank)
{
    if (!path)
        return nullptr;
    if (bank)
        if (Image* image = bank->GetImage(getFileStem(path).c_str()))
            return image;
    const int32_t existing = FindFile(path);
    if (existing >= 0)
        return GetByIndex(existing);
    // The depth is known only once the file is read; the loaders below read it again into
    // the list.
    Image probe;
    // The probe lives outside the list, so a file that turns out deeper than 8 bits leaves no raw
    // node that would hide the formatted load from FindFile. The bank was asked above and is not
    // passed on.
    if ((probe.LoadPNG(path) || probe.LoadBMP(path, nullptr) || probe.LoadTGA(path)) && probe.format.bitsPerPixel == 8)
        return Load(path, &format);
    return LoadFormatted(path, format);
}

// The single point where files become nodes. A file already listed is returned as it was first
// loaded, whatever kind, format or scale is asked for now.
Image* ImageList::load(Kind kind, const char* path, const PixelFormat* format, bool formatted, double scale,
                       uint8_t* paletteOut, PictureWork* work)
{
    if (!path)
        return nullptr;
    const int32_t existing = FindFile(path);
    if (existing >= 0)
        return nodes[size_t(existing)].image.get();
    auto image = std::make_unique<Image>();
    uint8_t colours[1024] = {};
    bool ok = false;
    switch (kind) {
    case Kind::PNG:
        ok = formatted ? image->LoadPNGFormatted(path, *format) : image->LoadPNG(path);
        break;
    case Kind::BMP:
        ok = formatted ? image->LoadBMPFormatted(path, *format) : image->LoadBMP(path, colours);
        break;
    case Kind::TGA:
        ok = formatted ? image->LoadTGAFormatted(path, *format) : image->LoadTGA(path);
        break;
    case Kind::SVG:
        ok = formatted ? image->LoadSVGFormatted(path, *format, scale, work) : image->LoadSVG(path, scale, work);
        break;
    }
    // The unique_ptr drops the partly filled image here, and no node has been made yet.
    if (!ok)
        return nullptr;
    if (paletteOut)
        std::memcpy(paletteOut, colours, sizeof colours);
    // The formatted decoders have already converted their pixels. A raw picture of 8 bits or less
    // keeps its indices and only needs a converted palette; a deeper one has its pixels converted.
    if (!formatted && format) {
        if (image->format.bitsPerPixel <= 8)
            sharePalette(*image, colours, *format);
        else
            image->Reformat(*format);
    }
    Node node;
    node.name = std::string(path).substr(0, 255);
    // Where the identity cannot be read, the node stays unidentified: FindFile then skips it when
    // comparing files, and only its name can find it.
    node.identified = cp_fileIdentity(cp_path(path).c_str(), &node.file);
    node.image = std::move(image);
    node.formatted = formatted ? 1 : 0;
    // The vector may move its nodes as it grows, but each Image stays at its own heap address, so
    // pointers returned earlier remain valid.
    nodes.push_back(std::move(node));
    cursor = int32_t(nodes.size()) - 1;
    return nodes.back().image.get();
}

Image* ImageList::LoadPNG(const char* path, const PixelFormat* format)
{
    return load(Kind::PNG, path, format, false, 1.0, nullptr);
}

Image* ImageList::LoadBMP(const char* path, const PixelFormat* format)
{
    return load(Kind::BMP, path, format, false, 1.0, nullptr);
}

Image* ImageList::LoadTGA(const char* path, const PixelFormat* format)
{
    return load(Kind::TGA, path, format, false, 1.0, nullptr);
}

Image* ImageList::LoadSVG(const char* path, double scale)
{
    return load(Kind::SVG, path, nullptr, false, scale, nullptr);
}

Image* ImageList::LoadBMPPalette(const char* path, uint8_t* paletteOut, const PixelFormat* format)
{
    return load(Kind::BMP, path, format, false, 1.0, paletteOut);
}

Image* ImageList::LoadPNGFormatted(const char* path, const PixelFormat& format)
{
    return load(Kind::PNG, path, &format, true, 1.0, nullptr);
}

Image* ImageList::LoadBMPFormatted(const char* path, const PixelFormat& format)
{
    return load(Kind::BMP, path, &format, true, 1.0, nullptr);
}

Image* ImageList::LoadTGAFormatted(const char* path, const PixelFormat& format)
{
    return load(Kind::TGA, path, &format, true, 1.0, nullptr);
}

Image* ImageList::LoadSVGFormatted(const char* path, const PixelFormat& format, double scale, PictureWork* work)
{
    if (!path)
        return nullptr;
    if (Image* known = GetByIndex(FindFile(path)))
        return known;
    if (!mayTry(path, scale, true, work))
        return nullptr;
    Image* image = load(Kind::SVG, path, &format, true, scale, nullptr, work);
    if (!image)
        noteUnreadable(path, scale, true, work);
    return image;
}

// The check for known failures comes first, so a repeated request for a bad file spends nothing.
// Scales are compared exactly: an SVG that failed at 1.0 may still be tried at 2.0.
bool ImageList::mayTry(const char* path, double scale, bool svgOnly, PictureWork* work)
{
    CP_FILE_IDENTITY file;
    const bool identified = cp_fileIdentity(cp_path(path).c_str(), &file);
    if (identified)
        for (const Unreadable& known : unreadable)
            if (known.file == file && known.scale == scale && known.svgOnly == svgOnly)
                return false;
    if (!work)
        return true;
    // The cost of reading the file is taken before its header is opened; a file without an
    // identity counts as size 0.
    if (!work->Take(pictureFileSteps(identified ? file.size : 0)))
        return false;
    // The loaders read a raster picture only when this finds its size, so its pixels are
    // known before it is decoded; an SVG picture's are once it is parsed.
    int64_t width = 0, height = 0;
    // The pixel steps are spent only for a raster picture whose size could be read. A file whose
    // size cannot be read passes, as it may be an SVG.
    return svgOnly || !readPictureSize(path, width, height) || work->Take(picturePixelSteps(width, height));
}

void ImageList::noteUnreadable(const char* path, double scale, bool svgOnly, const PictureWork* work)
{
    if ((work && work->overLimit) || unreadable.size() >= kUnreadableLimit)
        return;
    Unreadable entry;
    entry.scale = scale;
    entry.svgOnly = svgOnly;
    // A path with no file behind it leaves no entry, so a file created there later is tried at
    // once.
    if (cp_fileIdentity(cp_path(path).c_str(), &entry.file))
        unreadable.push_back(entry);
}

// The name counts only while the file cannot be identified. Once it can, a file that matches no
// node gives -1 even if a node carries the same name.
int32_t ImageList::FindFile(const char* path)
{
    CP_FILE_IDENTITY file;
    if (!path || !cp_fileIdentity(cp_path(path).c_str(), &file))
        return Find(path);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].identified && nodes[i].file == file) {
            cursor = int32_t(i);
            return int32_t(i);
        }
    return -1;
}

int32_t ImageList::Find(const char* name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) {
            cursor = int32_t(i);
            return int32_t(i);
        }
    return -1;
}

Image* ImageList::GetByIndex(int32_t position) const
{
    return position >= 0 && size_t(position) < nodes.size() ? nodes[size_t(position)].image.get() : nullptr;
}

// The colours must hold 256 entries of four bytes, red first.
void ImageList::sharePalette(Image& image, const uint8_t* colours, const PixelFormat& format)
{
    // Palettes match on red, green and blue of all 256 entries; the fourth byte is ignored.
    Palette* match = nullptr;
    for (auto& palette : palettes) {
        bool same = true;
        for (int i = 0; i < 256 && same; ++i) {
            const PaletteColor& c = palette->colors[i];
            same = c.r == colours[i * 4] && c.g == colours[i * 4 + 1] && c.b == colours[i * 4 + 2];
        }
        if (same) {
            match = palette.get();
            break;
        }
    }
    if (!match) {
        auto palette = std::make_unique<Palette>();
        std::memcpy(palette->colors, colours, sizeof palette->colors);
        // All 256 entries are converted, because later images may share this palette and use any
        // of them.
        convertPalette8(palette.get(), format, 0, 255);
        match = palette.get();
        palettes.push_back(std::move(palette));
    }
    // The image only borrows the palette, which stays owned by the list.
    image.palette = image.sourcePalette = image.ownPalette = match;
}

// Places every node, including those already on the sheet; AddNewToSpriteSheet is the one for
// additions.
bool ImageList::AddToSpriteSheet(SpriteSheet* sheet, bool scaleToDesign)
{
    for (Node& node : nodes) {
        node.image->AddToSpriteSheet(sheet, scaleToDesign);
        node.onSheet = 1;
    }
    return true;
}

// With five images placed and two loaded since, only those two are packed, and UpdateSprites can
// then send just them.
bool ImageList::AddNewToSpriteSheet(SpriteSheet* sheet, bool scaleToDesign)
{
    for (Node& node : nodes)
        if (!node.onSheet) {
            node.image->AddToSpriteSheet(sheet, scaleToDesign);
            node.onSheet = 1;
        }
    return true;
}

bool ImageList::RecreateTextures(SpriteSheet* sheet, bool keepPixels)
{
    if (sheet)
        sheet->RecreateTextures(keepPixels);
    for (Node& node : nodes)
        node.uploaded = 1;
    return true;
}

bool ImageList::UpdateSprites(SpriteSheet* sheet)
{
    for (Node& node : nodes)
        if (node.onSheet && !node.uploaded) {
            if (sheet)
                sheet->UpdateSprite(node.image->spriteIndex);
            node.uploaded = 1;
        }
    return true;
}

bool ImageList::ReformatAll(const PixelFormat& format)
{
    for (Node& node : nodes)
        if (node.formatted)
            node.image->ReformatFromImageFile(format);
    // The palettes are converted in place, so every image sharing one sees the new entries through
    // the pointer it already has.
    for (auto& palette : palettes)
        convertPalette8(palette.get(), format, 0, 255);
    return true;
}
