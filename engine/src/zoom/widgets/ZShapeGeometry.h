// The geometry of a scripted vector shape: the path (SVG path data or an ".svg" file) loaded
// into segments, then mirrored and fitted into the object's box by one of five fill modes,
// triangulated, and drawn in a fill and an outline colour. Loading runs only when the path
// text or tolerance changed, fitting only when a fitting input changed, and triangulating only
// when a fill is drawn after a fit.
#pragma once

#include "zoom/model/DocumentBudget.h"

#include "core/containers/ArraySet4.h"
#include "core/Color.h"

#include <cstdint>
#include <string>

class Image;
class Matrix4;
class SpriteSheet;
class Translator;
class VGrafx;

class ZShapeGeometry {
public:
    enum FillMode : int32_t { none = 0, stretch = 1, border = 2, preserveAspectFit = 3, preserveAspectCrop = 4 };
    struct Inset {
        bool flag = false;
        double value = 0;
        bool operator==(const Inset&) const = default;
    };

    // Everything 0, empty or not given; the point lists' storage is kept.
    void Reset();
    // Releases the point lists, then Reset.
    void Free();
    // Reset, then the view, context and translator, the box and a first load; false (record
    // left reset) without a view or context. A missing translator only means no localised files.
    bool Setup(SpriteSheet* view, VGrafx* context, const Translator* translator, double width, double height,
               const std::string& folder);
    // Loads the path when its text or tolerance changed or a reload is pending; true when it
    // loaded.
    bool ReloadPath(const std::string& folder);
    void LoadPathNow(const std::string& folder);
    // Fits the loaded shape into the box when a fitting input changed (always with force);
    // true when it fitted. The fitted shape has no triangles until Triangulate.
    bool Fit(bool force);
    // Triangulates the fitted shape when the last fit left it without triangles.
    void Triangulate();
    // True once after the document's allowance refused the outline or its fill.
    bool TakeRefusal();
    void Draw(Image* lineBrush, const Matrix4& objectToScreen, double r, double g, double b, double a,
              double baseThickness);
    // Every field and both shapes; the remembered inputs are emptied so the copy loads and
    // fits again.
    void Copy(const ZShapeGeometry& other);

    double x = 0, y = 0, width = 0, height = 0;
    double naturalWidth = 0, naturalHeight = 0;
    bool borderColorFlag = false;
    Color borderColor;
    double borderWidth = 0;
    bool colorFlag = false;
    Color color;
    int32_t curveTolerance = 0;
    std::string path;
    bool mirror = false, flip = false;
    int32_t fillMode = none;
    Inset left, top, right, bottom;
    SpriteSheet* view = nullptr;
    VGrafx* context = nullptr;
    const Translator* translator = nullptr;
    ArraySet4 loaded;
    ArraySet4 fitted;
    bool reloadPending = false;
    // The document's geometry the shape keeps: an outline past it is not kept (nothing is
    // drawn), a fill past it is not made (the border alone is drawn).
    BudgetClaim claim{DocumentBudget::GEOMETRY};

private:
    struct FitInputs {
        double width = 0, height = 0;
        bool mirror = false, flip = false;
        int32_t fillMode = none;
        Inset left, top, right, bottom;
        bool operator==(const FitInputs&) const = default;
    };
    FitInputs CurrentFit() const;
    void Load(const std::string& folder);
    // Each outline segment is kept twice (loaded and fitted) and drawn as a border; each fill
    // triangle is kept once.
    uint64_t Units() const;

    bool loadedOnce = false;
    std::string lastPath;
    int32_t lastTolerance = 0;
    bool fittedOnce = false;
    FitInputs lastFit;
    bool trianglesPending = false;
    bool refusal = false;
};
