/*
 * Keeps two versions of an outline: `loaded` in natural coordinates and `fitted`, which a fit
 * makes from it anew. ReloadPath compares path and tolerance with those last used, Fit compares
 * the box, flags, mode and insets, and Draw triangulates when a fill colour is given. A reload
 * must be followed by a forced Fit, since the compared inputs say nothing of the points
 * themselves. What is kept is counted against the document's budget through `claim`; an outline or
 * fill beyond it is dropped and noted in `refusal` until TakeRefusal collects it.
 */
#include "ZShapeGeometry.h"

#include "drawVectorShape.h"

#include "core/pathnames.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/vector/VGrafx.h"
#include "graphics/vector/vprimitives.h"

#include <algorithm>
#include <strings.h>

void ZShapeGeometry::Reset()
{
    x = y = width = height = 0;
    naturalWidth = naturalHeight = 0;
    borderColorFlag = colorFlag = false;
    borderColor = color = Color();
    borderWidth = 0;
    curveTolerance = 0;
    path.clear();
    mirror = flip = false;
    fillMode = none;
    left = top = right = bottom = {};
    view = nullptr;
    context = nullptr;
    translator = nullptr;
    for (ArraySet4* shape : {&loaded, &fitted}) {
        shape->segments.count = shape->triangles.count = shape->outline.count = shape->pieceOutlines.count = 0;
        shape->pieceCount = 0;
    }
    reloadPending = false;
    claim.Release();
    refusal = false;
    loadedOnce = fittedOnce = trianglesPending = false;
    lastPath.clear();
    lastTolerance = 0;
    lastFit = {};
}

void ZShapeGeometry::Free()
{
    loaded.Free();
    fitted.Free();
    Reset();
}

bool ZShapeGeometry::Setup(SpriteSheet* newView, VGrafx* newContext, const Translator* newTranslator,
                           double newWidth, double newHeight, const std::string& folder)
{
    Reset();
    if (!newView || !newContext)
        return false;
    view = newView;
    context = newContext;
    translator = newTranslator;
    width = newWidth;
    height = newHeight;
    // Reset has just cleared the path, so this records an empty outline as loaded. The lines below
    // then mark it as fitted to the given box without running Fit.
    ReloadPath(folder);
    lastFit = CurrentFit();
    fittedOnce = true;
    return true;
}

namespace {

// A file name from a document stays inside the resource folder.
bool isRefusedFileName(const std::string& path)
{
    // The length test keeps the pointer from starting before the text. Text without this ending is
    // not treated as a file name and passes.
    const bool file = path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".svg") == 0;
    return file && !isContainedPath(path.c_str());
}

} // namespace

uint64_t ZShapeGeometry::Units() const
{
    // After a fit both lists have the same number of segments, so the loaded count stands for
    // both. A negative count is taken as 0, because the cast would turn it into a huge unsigned
    // number.
    return (2 + DocumentBudget::kBorderUnits) * uint64_t(std::max(loaded.segments.count, 0)) +
           uint64_t(std::max(fitted.triangles.count, 0));
}

void ZShapeGeometry::Load(const std::string& folder)
{
    // The old claim is given back first, so the units of the outline being replaced count as room
    // for the new one.
    claim.Release();
    naturalWidth = naturalHeight = 0;
    // The outline stops where the document's allowance does, and a cut one is not kept.
    const uint64_t room = claim.Room() / (2 + DocumentBudget::kBorderUnits);
    // The minimum is taken before the cast, so a very large room cannot overflow the int.
    const int most = int(std::min<uint64_t>(room, kMaxOutlineSegments));
    bool cut = false;
    if (path.empty() || !context || isRefusedFileName(path)) {
        loaded.Free();
    } else if (!context->LoadSVGShape(&loaded, path.c_str(), folder.c_str(), translator, &naturalWidth,
                                      &naturalHeight, curveTolerance, most,
                                      most < kMaxOutlineSegments ? &cut : nullptr) ||
               cut) {
        // Reached when the loader fails or the allowance cut the outline. A cut is asked about
        // only when the allowance is the smaller limit, so the general limit alone causes no
        // refusal. An earlier refusal not yet taken is kept.
        loaded.Free();
        naturalWidth = naturalHeight = 0;
        refusal = refusal || cut;
    }
    claim.Hold(Units());
    reloadPending = false;
    loadedOnce = true;
    // Recorded after a failed load too, so a bad path is not tried again at every update but only
    // after a change or a pending reload.
    lastPath = path;
    lastTolerance = curveTolerance;
}

bool ZShapeGeometry::ReloadPath(const std::string& folder)
{
    if (!reloadPending && loadedOnce && path == lastPath && curveTolerance == lastTolerance)
        return false;
    Load(folder);
    // True even when nothing could be loaded, so that the caller refits and the former fitted
    // outline disappears.
    return true;
}

void ZShapeGeometry::LoadPathNow(const std::string& folder)
{
    Load(folder);
}

ZShapeGeometry::FitInputs ZShapeGeometry::CurrentFit() const
{
    return {width, height, mirror, flip, fillMode, left, top, right, bottom};
}

bool ZShapeGeometry::Fit(bool force)
{
    if (!force && fittedOnce && CurrentFit() == lastFit)
        return false;
    // Starting again from the loaded points keeps mirroring and scaling from adding up over
    // repeated fits.
    fitted.Assign(loaded);
    // Segments are pairs of points, one after another.
    auto* points = reinterpret_cast<Point2d*>(fitted.segments.data);
    const int count = 2 * fitted.segments.count;
    const double w = width, h = height, nw = naturalWidth, nh = naturalHeight;
    // Mirroring and flipping take effect only with a fill mode. At a natural width of 100, x = 30
    // moves to 70, so the outline stays within its natural box before it is scaled.
    if (fillMode != none && (mirror || flip))
        for (int i = 0; i < count; ++i) {
            if (mirror)
                points[i].x = nw - points[i].x;
            if (flip)
                points[i].y = nh - points[i].y;
        }
    auto place = [&](double s, double offsetX, double offsetY) {
        for (int i = 0; i < count; ++i)
            points[i] = {s * points[i].x + offsetX, s * points[i].y + offsetY};
    };
    // Ratios of width to height for the box and the natural size. A 0 marks a side of zero length,
    // and the two aspect modes then skip placing, which also keeps their divisors from being 0.
    const double C = h != 0 ? w / h : 0;
    const double E = nh != 0 ? nw / nh : 0;
    switch (fillMode) {
    case stretch:
        if (w != 0 && h != 0 && nw != 0 && nh != 0)
            for (int i = 0; i < count; ++i)
                points[i] = {points[i].x * w / nw, points[i].y * h / nh};
        break;
    // At a natural width of 100, missing insets become left 49.99 and right 50.01, so the two do
    // not coincide. The flags stay false, so a later fit works the values out again.
    case border:
        // An inset not given takes the middle of the natural size for this fit.
        if (!left.flag)
            left.value = nw / 2 - 0.01;
        if (!top.flag)
            top.value = nh / 2 - 0.01;
        if (!right.flag)
            right.value = nw / 2 + 0.01;
        if (!bottom.flag)
            bottom.value = nh / 2 + 0.01;
        borderStretchVertices(points, count, nw, nh, left.value, top.value, right.value, bottom.value, w, h);
        break;
    case preserveAspectFit:
        // A box of 200 by 100 and a natural size of 50 by 50 give C = 2 and E = 1: the scale is
        // 100 / 50 = 2, and the 100 wide result is moved right by 50 to the centre.
        if (C != 0 && E != 0) {
            if (E <= C)
                place(h / nh, (w - h / nh * nw) / 2, 0);
            else
                place(w / nw, 0, (h - w / nw * nh) / 2);
        }
        break;
    case preserveAspectCrop:
        // The same 200 by 100 box and 50 by 50 outline now scale by 200 / 50 = 4. The result is
        // 200 high and moves by (100 - 200) / 2 = -50, overhanging equally above and below.
        if (C != 0 && E != 0) {
            if (E <= C)
                place(w / nw, 0, (h - w / E) / 2);
            else
                place(h / nh, (w - h * E) / 2, 0);
        }
        break;
    default: break;
    }
    // A shape is fitted at least twice before its first frame (at its creation and when its
    // box is first laid out), and one that is never filled needs no triangles at all: the
    // triangulation, the costly part, waits for the fill that needs it.
    fitted.triangles.count = 0;
    claim.Hold(Units());
    trianglesPending = true;
    // Taken after the switch because border mode may have written inset values; an earlier
    // snapshot would differ at the next call and cause a needless fit.
    lastFit = CurrentFit();
    fittedOnce = true;
    return true;
}

void ZShapeGeometry::Triangulate()
{
    if (!trianglesPending)
        return;
    // Cleared before the checks, so a refused fill is not tried again at every draw, only after
    // another fit.
    trianglesPending = false;
    if (!context || fitted.segments.count <= 0)
        return;
    // The triangulation writes at most two triangles a segment.
    const uint64_t outline = claim.Held();
    // The worst case is asked for in advance: 10 segments need 20 units beyond what the outline
    // holds, even if fewer triangles result. The Hold below then claims the real number.
    if (claim.Room() - outline < 2 * uint64_t(fitted.segments.count)) {
        refusal = true;
        return;
    }
    context->TriangulatePolygon(&fitted);
    claim.Hold(Units());
}

bool ZShapeGeometry::TakeRefusal()
{
    const bool refused = refusal;
    refusal = false;
    return refused;
}

void ZShapeGeometry::Draw(Image* lineBrush, const Matrix4& objectToScreen, double r, double g, double b, double a,
                          double baseThickness)
{
    if (!context || !view)
        return;
    // Without a fill colour the triangles stay pending, so a colour given later gets them at its
    // first draw.
    if (colorFlag)
        Triangulate();
    drawVectorShape(*context, *view, fitted, {colorFlag, color, borderColorFlag, borderColor, borderWidth}, lineBrush,
                    objectToScreen, r, g, b, a, baseThickness);
}

void ZShapeGeometry::Copy(const ZShapeGeometry& other)
{
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
    naturalWidth = other.naturalWidth;
    naturalHeight = other.naturalHeight;
    borderColorFlag = other.borderColorFlag;
    borderColor = other.borderColor;
    borderWidth = other.borderWidth;
    colorFlag = other.colorFlag;
    color = other.color;
    curveTolerance = other.curveTolerance;
    path = other.path;
    mirror = other.mirror;
    flip = other.flip;
    fillMode = other.fillMode;
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    view = other.view;
    context = other.context;
    translator = other.translator;
    loaded.Assign(other.loaded);
    fitted.Assign(other.fitted);
    claim = other.claim;
    // The copied lists must pass the budget too. If they are refused, the copy keeps its path and
    // settings but no points, and the cleared load state below lets the next ReloadPath try again.
    if (!claim.Hold(Units())) {
        loaded.Free();
        fitted.Free();
        refusal = true;
    }
    reloadPending = other.reloadPending;
    trianglesPending = other.trianglesPending;
    loadedOnce = fittedOnce = false;
    lastPath.clear();
    lastTolerance = 0;
    lastFit = {};
}
