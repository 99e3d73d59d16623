// Makes the glyph pictures of the game's bitmap and vector fonts from a TrueType face: one
// picture per character code, named after a prefix and the code.
//
//   fontglyphs png FONT.ttf PIXELS PREFIX OUTDIR FIRST LAST
//       PREFIX<code>.png: the character's cell (its advance wide, the line high) in white,
//       its coverage as alpha, ready for the bank builder.
//   fontglyphs svg FONT.ttf PIXELS PREFIX OUTDIR FIRST LAST
//       PREFIX<three-digit code>.svg: the character's outline as one white path in a
//       document of the cell's size.
//
// Codes are Latin-1 (the same numbers in Unicode). A code the face has no glyph for is an
// error: the build lists the codes it expects.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: fontglyphs png|svg FONT.ttf PIXELS PREFIX OUTDIR FIRST LAST\n");
    return 2;
}

double pixels(FT_Pos value)
{
    return double(value) / 64;
}

// The line's ascent and height in whole pixels.
struct Line {
    int ascent;
    int height;
};

Line lineOf(FT_Face face)
{
    const int ascent = int(std::ceil(pixels(face->size->metrics.ascender)));
    const int descent = int(std::ceil(-pixels(face->size->metrics.descender)));
    return {ascent, ascent + descent};
}

// White pixels whose alpha is the coverage, as an RGBA PNG file.
bool saveRgba(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, &rgba[size_t(y) * size_t(width) * 4]);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

bool writePng(FT_Face face, unsigned code, const std::string& path)
{
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const Line line = lineOf(face);
    const int left = std::max(0, slot->bitmap_left);
    const int width = std::max({1, int(std::lround(pixels(slot->advance.x))), left + int(bitmap.width)});
    std::vector<uint8_t> cell(size_t(width) * size_t(line.height) * 4);
    for (size_t i = 0; i < cell.size(); i += 4)
        cell[i] = cell[i + 1] = cell[i + 2] = 255;
    const int top = line.ascent - slot->bitmap_top;
    for (int y = 0; y < int(bitmap.rows); ++y) {
        const int ty = top + y;
        if (ty < 0 || ty >= line.height)
            continue;
        for (int x = 0; x < int(bitmap.width); ++x)
            cell[(size_t(ty) * size_t(width) + size_t(left + x)) * 4 + 3] = bitmap.buffer[y * bitmap.pitch + x];
    }
    return saveRgba(path, cell, width, line.height);
}

// The outline as SVG path data, y turned down from the line's top.
struct PathText {
    std::string data;
    double ascent;

    void Add(char command, std::initializer_list<const FT_Vector*> points)
    {
        data += command;
        for (const FT_Vector* p : points) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, " %.3f %.3f", pixels(p->x), ascent - pixels(p->y));
            data += buffer;
        }
        data += ' ';
    }
};

int moveTo(const FT_Vector* to, void* user)
{
    auto* path = static_cast<PathText*>(user);
    if (!path->data.empty())
        path->data += "Z ";
    path->Add('M', {to});
    return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
    static_cast<PathText*>(user)->Add('L', {to});
    return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    static_cast<PathText*>(user)->Add('Q', {control, to});
    return 0;
}

int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    static_cast<PathText*>(user)->Add('C', {control1, control2, to});
    return 0;
}

bool writeSvg(FT_Face face, unsigned code, const std::string& path)
{
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const Line line = lineOf(face);
    PathText text{"", double(line.ascent)};
    const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &text) != 0)
        return false;
    if (!text.data.empty())
        text.data += "Z";
    const int width = std::max(1, int(std::lround(pixels(face->glyph->advance.x))));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">\n"
                 "  <path d=\"%s\" fill=\"#ffffff\"/>\n</svg>\n",
                 width, line.height, text.data.c_str());
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8)
        return usage();
    const std::string kind = argv[1];
    const int size = std::atoi(argv[3]);
    const std::string prefix = argv[4], folder = argv[5];
    const int first = std::atoi(argv[6]), last = std::atoi(argv[7]);
    if ((kind != "png" && kind != "svg") || size < 1 || size > 1024 || first < 0 || last > 255 || first > last)
        return usage();
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[2], 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) {
        std::fprintf(stderr, "fontglyphs: cannot open %s at %d pixels\n", argv[2], size);
        return 1;
    }
    for (int code = first; code <= last; ++code) {
        if (FT_Get_Char_Index(face, FT_ULong(code)) == 0) {
            std::fprintf(stderr, "fontglyphs: %s has no glyph for %d\n", argv[2], code);
            return 1;
        }
        char name[32];
        std::snprintf(name, sizeof name, kind == "png" ? "%d.png" : "%03d.svg", code);
        const std::string path = folder + "/" + prefix + name;
        if (!(kind == "png" ? writePng(face, unsigned(code), path) : writeSvg(face, unsigned(code), path))) {
            std::fprintf(stderr, "fontglyphs: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
