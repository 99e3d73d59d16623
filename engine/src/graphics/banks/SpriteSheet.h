// A texture atlas: square RGBA pages onto which images are packed, the table of sprites (the
// rectangle or rectangles one image occupies), and the design-resolution transform that fits
// the coordinates the game is authored in onto the safe area of the screen, keeping the aspect
// ratio. Pages live in memory and are mirrored into textures of the drawing interface; a sheet
// may drop the memory copy after upload, after which nothing more is packed into those pages
// and they cannot be uploaded again after a graphics reset.
//
// Every sprite is packed with a one-pixel border repeating its edge pixels, so that linear
// filtering never pulls in a neighbour. A sprite too large for a page is split into pieces of
// equal size, drawn as triangles.
#pragma once

#include "core/containers/DynArray.h"
#include "core/math/Matrix4.h"
#include "core/math/rects.h"
#include "graphics/raster/ClipRect.h"
#include "platform/display/PixelFormat.h"
#include "platform/files/cp_gzip.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class BankFile;

// A node of a page's packing tree: a leaf is free or used; a split node has two children.
struct PackNode {
    PackNode* first = nullptr; // owned, with second
    PackNode* second = nullptr;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // inclusive
    uint8_t used = 0;
};

// A page's pixels come from the heap, or are mapped: fresh zeroed memory, or the sprite cache
// they were read from.
struct PagePixelsRelease {
    size_t mappedBytes = 0; // 0: the heap's
    void operator()(uint32_t* pixels) const;
};
using PagePixels = std::unique_ptr<uint32_t[], PagePixelsRelease>;

// A node of a page written after the page was mapped from the sprite cache; its pixels are
// copied out only when the page drops its own.
struct PagePatch {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels; // empty while the page keeps its pixels
};

struct SpritePage {
    int32_t texture = -1;
    PackNode root;
    PagePixels pixels; // pageSize x pageSize words; null once dropped
    int32_t pitch = 0;
    PixelFormat format{};
    // The texture is made, and the pixels dropped, when the page is first drawn; the page
    // takes no more sprites meanwhile.
    uint8_t uploadOnUse = 0;
    // The page is the sprite cache's page as mapped plus the nodes of the sprites added since
    // (the fonts' and the weapons' pictures), whose pixels are kept when the page's are
    // dropped: a texture lost with the graphics can be made from the file and them again.
    uint8_t asInCache = 0;
    std::vector<PagePatch> added;
};

// Which file a sheet's pages were mapped from, and that file as it was then: a cache written
// again since (by another start) no longer holds these pages.
struct CacheFileStamp {
    std::string path;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    size_t pageCount = 0;
    bool operator==(const CacheFileStamp&) const = default;
};

struct SpritePiece {
    int32_t page = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // inclusive, on the page
    uint16_t offsetX = 0, offsetY = 0;      // inside the sprite
};

struct SpriteEntry {
    uint8_t valid = 0;
    uint8_t scaled = 0;
    int32_t width = 0, height = 0;             // on the sheet
    int32_t sourceWidth = 0, sourceHeight = 0; // after the content scale
    int32_t pieceWidth = 0, pieceHeight = 0;
    int32_t pieceCount = 0;
    std::vector<SpritePiece> pieces;
};

struct RestoreEntry {
    BankFile* bank = nullptr; // borrowed
    uint8_t scaleToDesign = 0;
};

class SpriteSheet {
public:
    // The page sizes a sheet accepts: powers of two in this range.
    static constexpr int32_t kMinPageSize = 64;
    static constexpr int32_t kMaxPageSize = 8192;
    // The longest side of a sprite, on the sheet and in its source: piece offsets are 16-bit.
    static constexpr int32_t kMaxSpriteSide = 16384;

    SpriteSheet() = default;
    ~SpriteSheet();
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    // Empties the sheet and starts it afresh with the design size and page size; the transform
    // is computed for a target of the design size. False, with a log line and the sheet left
    // empty, for a design size below 1 or a page size the texture backend cannot take.
    bool Create(int32_t designWidth, int32_t designHeight, int32_t pageSize, int32_t shiftX = 0, int32_t shiftY = 0,
                const char* appVersion = nullptr);
    // Frees pages, textures and sprites; keeps the transform, the restore list and the name.
    void Free();
    void Destroy() { Free(); }

    // ---- transform ----
    // Fits the design into the safe area of a target of that size (normally the screen).
    void ComputeTransform(double targetWidth, double targetHeight);
    int32_t GetDesignWidth() const { return designWidth; }
    int32_t GetDesignHeight() const { return designHeight; }
    int32_t GetPageSize() const { return pageSize; }
    int32_t GetFitModeX() const { return shiftX; }
    int32_t GetFitModeY() const { return shiftY; }
    double GetScale() const { return scaleX; }
    double GetScaleX() const { return scaleX; }
    double GetScaleY() const { return scaleY; }
    int32_t GetOffsetX() const { return int32_t(left); }
    int32_t GetOffsetY() const { return int32_t(top); }
    const double* GetFit() const { return fit; }
    const Matrix4& GetDesignToScreen() const { return designToScreen; }
    const Matrix4& GetScreenToDesign() const { return screenToDesign; }

    double ToScreenX(double x) const { return left + scaleX * x; }
    double ToScreenY(double y) const { return top + scaleY * y; }
    double ScaleX(double d) const { return scaleX * d; }
    double ScaleY(double d) const { return scaleY * d; }
    // A sheet whose transform was never computed (scale 0) puts every design point at its
    // origin; back from the screen every point is design 0, not the infinities of a division.
    double ToDesignX(double x) const { return scaleX != 0 ? (x - left) / scaleX : 0; }
    double ToDesignY(double y) const { return scaleY != 0 ? (y - top) / scaleY : 0; }
    double UnscaleX(double d) const { return scaleX != 0 ? d / scaleX : 0; }
    double UnscaleY(double d) const { return scaleY != 0 ? d / scaleY : 0; }
    Point2d ToScreenPoint(Point2d p) const { return {ToScreenX(p.x), ToScreenY(p.y)}; }
    Point2d ToDesignPointF(Point2d p) const { return {ToDesignX(p.x), ToDesignY(p.y)}; }
    // Truncated toward zero.
    IntPoint ToDesignPoint(IntPoint p) const;
    // Corners rounded half up.
    ClipRect ToScreenRect(const ClipRect& r) const;
    // Corners truncated.
    ClipRect ToDesignRect(const ClipRect& r) const;
    Matrix4::Rect ToScreenRectF(const Matrix4::Rect& r) const;
    Matrix4::Rect ToDesignRectF(const Matrix4::Rect& r) const;
    // The design rectangle that covers the whole screen.
    Matrix4::Rect GetVisibleDesignRect() const;
    double GetVisibleDesignHeight() const { return shiftY / scaleY; }
    void SetTransformEnabled(bool on) { transformEnabled = on ? 1 : 0; }
    bool IsTransformEnabled() const { return transformEnabled != 0; }

    // ---- sprites ----
    // Packs the source rectangle (inclusive corners) of 32-bit pixels in the display format,
    // resampled to the design scale when asked; null pixels place the sprite without copying.
    // The new sprite's index, or -1.
    int32_t AddSprite(const void* pixels, int32_t pitch, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      bool scaleToDesign);
    // The size a sprite of that source size takes on the sheet, or the size of its pieces
    // when it must be split.
    IntPoint GetPackedSize(int32_t width, int32_t height, bool scaleToDesign) const;
    // Frees the sprite's room on its pages for the sprites added later, and its index, which a
    // later sprite may take. Whoever drew with it must be gone.
    void RemoveSprite(int32_t index);
    int32_t GetSpriteCount() const { return int32_t(sprites.size()); }
    int32_t GetSpriteWidth(int32_t index) const;
    int32_t GetSpriteHeight(int32_t index) const;
    bool IsSpriteScaled(int32_t index) const;
    const SpriteEntry* GetSprite(int32_t index) const;
    int32_t GetSpriteTexture(int32_t sprite, int32_t piece) const;
    // (-1, -1) twice for an unknown sprite or piece.
    ClipRect GetSpritePieceRect(int32_t sprite, int32_t piece) const;
    int32_t GetSpriteVertexCount(int32_t index) const;
    // Six vertices per piece from piece startVertex / 6, while whole pieces fit the capacity:
    // positions inside the sprite, texture coordinates on the page (0..1), the page texture.
    int32_t GetSpriteTriangles(int32_t index, int32_t* textures, Point2d* texCoords, Point2d* positions,
                               int32_t capacity, int32_t startVertex) const;
    int32_t GetSpriteTriangleArrays(int32_t index, DynArrayIndex& textures, DynArray16& texCoords,
                                    DynArray16& positions, int32_t startVertex) const;

    int32_t GetPageCount() const { return int32_t(pages.size()); }
    // No page is added that would take the pages past that many bytes (at least one page is
    // always allowed; 0: no limit): a sprite that finds no room then is refused. The limit
    // outlives Create and Free.
    void SetPageByteLimit(uint64_t bytes) { pageByteLimit = bytes; }
    uint64_t GetPageBytes() const { return pages.size() * pageBytes(); }
    // Whether the limit allows no more pages.
    bool IsAtPageLimit() const
    {
        return pageByteLimit > 0 && !pages.empty() && (pages.size() + 1) * pageBytes() > pageByteLimit;
    }
    const SpritePage& GetPage(int32_t index) const { return pages[size_t(index)]; }
    int32_t GetDirtyCount() const { return dirtyCount; }

    // ---- drawing (the position is the sprite's centre; colours 0..1; degrees) ----
    bool DrawSprite(int32_t index, double x, double y, double angle, double scaleX, double scaleY, double red,
                    double green, double blue, double alpha);
    bool BatchSprite(int32_t index, double x, double y, double red, double green, double blue, double alpha);
    bool BatchSpriteRotated(int32_t index, double x, double y, double angle, double scaleX, double scaleY,
                            double red, double green, double blue, double alpha);
    void EndBatch();
    // Fills the screen outside the design area.
    void DrawLetterbox(double red, double green, double blue, double outerAlpha, double bandY, double bandX,
                       double bandAlpha);

    // ---- textures ----
    // Rebuilds the texture of every page that has pixels (after a graphics reset or a build);
    // without keepPixels the memory copies are dropped once uploaded.
    bool RecreateTextures(bool keepPixels);
    // As RecreateTextures(false), but each page's texture is made when a sprite of the page is
    // first drawn or its texture asked for: pages that are never shown cost no texture.
    void RecreateTexturesOnUse();
    // The page's texture, made now when it waits for its first use; -1 when there is none.
    int32_t GetPageTexture(int32_t page) const;
    // Uploads the nodes of one sprite's pieces (or whole pages that have no texture yet).
    bool UpdateSprite(int32_t index);
    bool ConvertToDisplayFormat();

    // ---- modes of the image link and the caches ----
    void SetContentScale(double factor) { contentScale = factor; }
    double GetContentScale() const { return contentScale; }
    bool IsLayoutOnly() const { return layoutOnly != 0; }
    void SetLayoutOnly(bool on) { layoutOnly = on ? 1 : 0; }
    bool IsRestoring() const { return restoring != 0; }
    // The next index of a restored sheet, or -1 when the restored table has no more.
    int32_t NextRestoredSprite();

    // ---- the sprite cache and the restore files ----
    // Starts collecting the banks of the sheet under a name (the cache file's name).
    void BeginRecording(const char* name);
    // While recording: the bank joins the list the sheet is built from. Whether recording.
    bool RecordRestoreEntry(BankFile* bank, bool scaleToDesign);
    bool IsRecording() const { return recording != 0; }
    // Builds the sheet from the recorded banks: packs them again without pixels and reads the
    // pages from the cache file when it is valid and no bank changed, otherwise packs them
    // with pixels and writes a new cache into the temporary folder. Ends recording.
    bool BuildFromBank();
    // Writes the page pixels as a ".spritecache" file (through a temporary name).
    bool SaveCache(const char* path) const;
    // cache\<name>_<page size>_<W>x<H>.spritecache in the temporary folder.
    std::string CacheFilePath() const;
    const std::string& GetCachePath() const { return cachePath; }

private:
    friend bool LoadSpriteSheet(SpriteSheet* sheet, const char* path);
    friend bool RestoreState(SpriteSheet* sheet, const char* name, bool keepPixels);
    bool restoreFrom(gzFile file, bool keepPixels);
    // Maps every page from a cache file whose layout was checked (or just written); false when
    // a page could not be mapped, the pages before it mapped already.
    bool mapPagesFrom(FILE* file, const std::string& path);
    void mapSavedPages();
    // After a graphics reset: the pages that gave their pixels away lost their textures too.
    // Those still as in the cache they were mapped from are mapped again, their textures made
    // at first use; false, with a log line, when a lost page cannot come back.
    bool recoverLostPages();

    struct Room {
        int32_t page;
        PackNode* node;
    };
    int32_t addPage();
    uint64_t pageBytes() const { return uint64_t(pageSize) * uint64_t(pageSize) * 4; }
    // The entry at a free index, or at a new one.
    int32_t storeSprite(SpriteEntry&& entry);
    void releasePieces(const std::vector<SpritePiece>& pieces);
    // A node of w x h at (x, y) is about to be written on the page.
    void noteWrite(SpritePage& page, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Drops the page's pixels, keeping those of the nodes written since the cache was mapped.
    void dropPixels(SpritePage& page) const;
    Room findRoom(int32_t nodeWidth, int32_t nodeHeight);
    int32_t addSpritePieces(const void* src, int32_t srcPitch, ClipRect source, int32_t w, int32_t h, int32_t pieceW,
                            int32_t pieceH, SpriteEntry& entry);
    void rebuildDirtyTextures();
    bool validIndex(int32_t index) const { return index >= 0 && size_t(index) < sprites.size(); }
    // A sprite scaled to the design when it was packed keeps that many texels; once the sheet
    // is fitted to a screen of another size it is stretched by the change of scale.
    double refitX(const SpriteEntry& entry) const { return entry.scaled && packedScaleX > 0 ? scaleX / packedScaleX : 1; }
    double refitY(const SpriteEntry& entry) const { return entry.scaled && packedScaleY > 0 ? scaleY / packedScaleY : 1; }
    bool batchQuad(const SpritePiece& piece, double x, double y, bool rotated, double angle, double sx, double sy,
                   double r, double g, double b, double a);
    bool drawPieces(const SpriteEntry& entry, int32_t index, double x, double y, double angle, double sx, double sy,
                    double r, double g, double b, double a);

    std::vector<SpritePage> pages;
    int32_t pageSize = 0;
    std::vector<SpriteEntry> sprites;
    std::vector<int32_t> freeSprites; // indices of removed sprites
    uint64_t pageByteLimit = 0;
    int32_t designWidth = 0, designHeight = 0;
    double designAspect = 0;
    int32_t shiftX = 0, shiftY = 0;
    int32_t availWidth = 0, availHeight = 0;
    double availAspect = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    double scaleX = 0, scaleY = 0;
    double packedScaleX = 0, packedScaleY = 0; // the scale the scaled sprites were packed at
    double fit[12] = {};
    Matrix4 designToScreen = zeroMatrix();
    Matrix4 screenToDesign = zeroMatrix();
    int32_t dirtyCount = 0;
    uint8_t transformEnabled = 0;
    uint8_t recording = 0;
    std::string cacheName;
    std::string cachePath;
    CacheFileStamp mappedCache;
    uint8_t layoutOnly = 0;
    std::vector<RestoreEntry> restoreList;
    uint8_t restoring = 0;
    uint32_t nextRestoredSprite = 0;
    int32_t batchTexture = -1;
    double contentScale = 0;
    std::string appVersion;

    static Matrix4 zeroMatrix()
    {
        Matrix4 m;
        m.Zero();
        return m;
    }
};

// Frees a packing tree below (not including) the node, without recursion.
void freePackNodeChildren(PackNode& node);
// Places a w x h node in the tree: the used leaf, or null when there is no room.
PackNode* insertPackRect(PackNode& root, int32_t w, int32_t h);
// Frees the used leaf whose corner is (x, y), joining free halves again; false when there is
// no such leaf.
bool releasePackRect(PackNode& root, int32_t x, int32_t y);

// Reads the page pixels of a ".spritecache" file into the sheet's existing pages (whose
// layout the recorded banks gave). False on any mismatch or short read.
bool LoadSpriteSheet(SpriteSheet* sheet, const char* path);
// Restores a whole sheet (transform, sprites, packing trees, pages) from "<name>-<W>x<H>.bin.gz"
// or ".bin" in the resource folder, then links the recorded banks' images to its sprites in
// packing order. False, with the sheet left empty, when no file opens or the file does not
// hold a sheet this program could have made.
bool RestoreState(SpriteSheet* sheet, const char* name, bool keepPixels);
