// The picture of an image object: which image its source names (an image of one of the
// root's banks, or a file loaded into one of the root's cache banks), how it fills the
// object's rectangle, and the triangle meshes cut from the picture's sprite that draw it.
// Each mesh is rebuilt only when its inputs change; only the mapping to the screen is redone
// at every build.
#pragma once

#include "ImageMesh.h"

#include "zoom/model/DocumentBudget.h"

#include "core/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Image;
class ImageList;
class Matrix4;
class Zoom;

class ZImageRenderer {
public:
    enum FillMode : int32_t {
        FILL_NONE,
        FILL_STRETCH,
        FILL_BORDER,
        FILL_ASPECT_FIT,
        FILL_ASPECT_CROP,
        FILL_TILE,
        FILL_TILE_VERTICALLY,
        FILL_TILE_HORIZONTALLY,
    };
    enum TileMode : int32_t { TILE_STRETCH, TILE_REPEAT, TILE_ROUND };
    static constexpr int32_t kCacheBankLimit = 100;
    // The pixels the pictures of every cache bank may hold together (256 MiB of RGBA):
    // documents and the catalogues the game fills them from are downloads too, and one picture
    // may be 16384 pixels a side. A picture past it is refused before it is decoded (a PNG,
    // BMP or Targa file's header gives its size; an SVG picture counts once it is drawn).
    static constexpr uint64_t kPicturePixelAllowance = uint64_t(64) << 20;

    // A border slice: a position that may be not given.
    struct Slice {
        bool set = false;
        double value = 0;
        bool operator==(const Slice& o) const { return set == o.set && value == o.value; }
    };
    struct Cell {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, width = 0, height = 0;
        ImageMesh mesh;
    };

    // Everything zero, meshes emptied, the root dropped.
    void Reset();
    // Reset, and the meshes' storage released.
    void Free();
    // Reset, then binds the root (its view, banks and cache banks) and the target rectangle;
    // false, with nothing bound, without a root or a view.
    bool Setup(Zoom* root, double x, double y, double width, double height);
    // Everything, root and meshes included; the last build and the last resolution are
    // forgotten, so the copy resolves and rebuilds at its first update.
    void Copy(const ZImageRenderer& other);

    // Finds the image of the source; file names are looked up in `directory`. With pack, new
    // pictures of the cache bank go onto its sprite sheet at once. False when nothing
    // resolves, leaving no image and an implicit size of 0.
    bool ResolveSource(const std::string& directory, bool pack);
    // The first resolution (without packing), remembered as the last one.
    void ApplySource(const std::string& directory);
    // Clamps the cache bank; resolves again (packing) when the source, the bank or the screen
    // changed since the last resolution. True when it did.
    bool UpdateSource(const std::string& directory);
    // A language or a screen change: the picture is looked up again now, built at the next
    // update.
    void Retranslate(const std::string& directory);
    void Resize(const std::string& directory);

    // Brings the drawing mesh and its screen positions up to date; true when the drawing mesh
    // was rebuilt.
    bool Build(bool force, const Matrix4& objectToScreen);
    // True once after the document's geometry allowance refused the drawing mesh.
    bool TakeRefusal();
    // The picture in the colour (times `color` when given), or an outline with its diagonals
    // when there is no picture or its mesh was refused.
    void Draw(const Matrix4& objectToScreen, double r, double g, double b, double a) const;

    Image* GetImage() const { return image; }
    const ImageMesh& DrawingMesh() const { return drawingMesh; }
    const std::vector<Triangle2d>& ScreenPositions() const { return screenPositions; }
    const Cell& SourceCell(int i) const { return sourceCells[i]; }
    const Cell& DestinationCell(int i) const { return destinationCells[i]; }
    const std::string& ResolvedPath() const { return resolvedPath; }
    double ResolutionScale() const { return resolutionScale; }
    double DisplayScale() const { return displayScale; }

    double targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    double implicitWidth = 0, implicitHeight = 0;
    std::string source;
    int32_t imageCacheBank = 0;
    bool mirrorFlag = false, flipFlag = false;
    int32_t texFilterStyle = 0;
    int32_t blitStyle = 0;
    int32_t fillMode = 0;
    bool colorSet = false;
    Color color;
    int32_t borderHorizontalTileMode = 0, borderVerticalTileMode = 0;
    Slice borderLeft, borderTop, borderRight, borderBottom;
    // Requests the object's slots set and the next build or source update consumes.
    bool graphicsRestored = false, retranslated = false, spritesRefreshed = false, resized = false;
    // The object belongs to a downloaded document: its file names must stay inside its folder.
    bool ownFilesOnly = false;
    // The budget of the document the object came from, which the pictures it loads spend;
    // none bounds only the pictures of every document together.
    std::shared_ptr<DocumentBudget> pictureBudget;
    // The document's geometry the meshes keep (a tiled picture's every tile): a drawing mesh
    // past it is not made and the object shows the outline of a missing picture.
    BudgetClaim geometryClaim{DocumentBudget::GEOMETRY};

private:
    // What the last build was made from.
    struct Memory {
        double target[4] = {};
        bool mirrorFlag = false, flipFlag = false;
        int32_t fillMode = 0;
        int32_t horizontalTileMode = 0, verticalTileMode = 0;
        Slice slices[4];
    };

    Image* LoadCacheBankImage(const std::string& path, int32_t bank, double scale);
    uint64_t PicturePixelsInUse() const;
    bool AffordsPicture(const std::string& path, bool svg) const;
    void ResolveBankUrl();
    void ResolveFile(const std::string& directory);
    void BuildBaseMesh();
    void BuildOrientedMesh();
    void BuildSourceCells();
    void BuildDrawingMesh();
    void FillBorder();
    void FillTiles(double sx, double sy);
    void FreeMeshes();
    void FreeCells();
    // The meshes' triangles, the drawing mesh's twice (its screen positions too).
    uint64_t GeometryUnits() const;
    // Whether `triangles` more for the drawing mesh fit the document's allowance; marks the
    // refusal when not.
    bool AffordsDrawing(uint64_t triangles);
    void Remember();
    double PictureWidth() const;
    double PictureHeight() const;

    Zoom* root = nullptr;
    Image* image = nullptr;
    std::string resolvedPath;
    double resolutionScale = 0;
    double displayScale = 0;

    ImageMesh baseMesh;
    ImageMesh orientedMesh;
    double sourceLines[6] = {};
    Cell sourceCells[9];
    double destinationLines[6] = {};
    Cell destinationCells[9];
    ImageMesh drawingMesh;
    std::vector<Triangle2d> screenPositions;
    bool geometryRefused = false;
    bool refusal = false;

    std::string lastSource;
    int32_t lastCacheBank = 0;
    Memory last;
};
