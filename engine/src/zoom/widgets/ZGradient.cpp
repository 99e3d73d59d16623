/*
 * Turns a base colour, a list of stops and a direction into coloured triangles and draws them.
 * Attributes only change the mesh's inputs; each update compares these with a snapshot of the last
 * build, rebuilds or re-tints where they differ, maps the triangles to the screen and takes a new
 * snapshot. Drawing uses just the arrays the last update left, so a change shows only after an
 * update.
 */
#include "ZGradient.h"

#include "geometryRefusal.h"
#include "widgetAttributes.h"
#include "zoom/model/ZmlProject.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/zmlText.h"

#include "graphics/gles/cp_3d.h"
#include "platform/cp_assert.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <strings.h>

namespace {

// One stop of a stop list; text around and between the stops is ignored.
const std::regex& stopExpression()
{
    // From "position:0.5; color:'red'" it takes 0.5 and red. The position must come before the
    // colour and the colour must be in single quotes. A minus sign does not match, so a stop at a
    // negative position is skipped whole.
    static const std::regex expression("position: *([0-9.?]+) *; *color: *'([^']+)'");
    return expression;
}

bool sameColor(const Color& x, const Color& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

} // namespace

const ZAttributeCatalogue& ZGradient::gradientCatalogue()
{
    static const ZAttributeCatalogue catalogue("GRADIENT", {
        {"color", COLOR, ""},
        {"gradient", GRADIENT, ""},
        {"orientation", ORIENTATION, "0"},
    });
    return catalogue;
}

ZGradient::ZGradient()
{
    // Only this class's part: ZObject's constructor has already set up its own.
    ZGradient::Reset(true);
}

ZGradient::~ZGradient()
{
    mesh.Clear();
    tintedColors.Free();
    screenTriangles.Free();
    geometry.Release();
    ZGradient::Reset(true);
}

void ZGradient::Reset(bool ownPartOnly)
{
    mesh.Reset();
    colorSet = gradientSet = false;
    // The counts drop to 0 while the arrays keep their room for the next build; Clear gives the
    // room back too.
    tintedColors.count = 0;
    screenTriangles.count = 0;
    built = Snapshot();
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZGradient::Clear(bool ownPartOnly)
{
    mesh.Clear();
    tintedColors.Free();
    screenTriangles.Free();
    geometry.Release();
    ZGradient::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZGradient::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                     const boost::property_tree::ptree* attributes, int newDepth)
{
    if (GetTag().empty())
        SetTag("GRADIENT");
    // The defaults go in before ZObject::Init is handed the attributes, since applied afterwards
    // they would overwrite whatever was set there.
    applyDefaultAttributes(*this, gradientCatalogue());
    geometry.Bind(newProject ? newProject->Budget() : nullptr);
    if (!ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth))
        return false;
    tintedColors.count = 0;
    screenTriangles.count = 0;
    // The snapshot now equals the inputs, stops included, although nothing is built yet. The first
    // update still builds the stops, because it also looks for stops without triangles.
    TakeSnapshot(true);
    return true;
}

bool ZGradient::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = gradientCatalogue().Find(name);
    if (!entry)
        return false;
    switch (entry->index) {
    case COLOR: setOptionalColor(text, colorSet, mesh.baseColor); break;
    case GRADIENT: SetStops(name, text); break;
    case ORIENTATION:
        // A text that does not read is reported, yet the method returns true: the result tells
        // whether the name is known, not whether the value was good.
        if (!parseInt(text, &mesh.direction))
            printAttributeFailure(*this, name, text);
        break;
    }
    return true;
}

void ZGradient::SetStops(const std::string& name, const std::string& text)
{
    // Emptied first, so the new text replaces the old stops and an empty text or "(none)" leaves
    // no gradient.
    mesh.stops.clear();
    if (text.empty() || text == "(none)") {
        gradientSet = false;
        return;
    }
    const std::regex& expression = stopExpression();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
        // Tested before a stop is added, so exactly kMaxStops are kept, and leaving the loop here
        // prints the message once per text.
        if (mesh.stops.size() == GradientGeometry::kMaxStops) {
            if (Zoom* zoom = GetZoom())
                zoom->Print("GRADIENT %s - more than %zu stops (the rest are not read)\n", name.c_str(),
                            GradientGeometry::kMaxStops);
            break;
        }
        // A stop whose position or colour does not read is kept at position 0 or in
        // transparent black, so the list keeps the author's count of stops.
        GradientGeometry::Stop stop{0, Color()};
        if (!parseNumber((*it)[1].str(), &stop.position))
            printAttributeFailure(*this, name, text);
        stop.color.Parse((*it)[2].str());
        mesh.stops.push_back(stop);
    }
    // A text in which no stop is found counts as no gradient at all.
    gradientSet = !mesh.stops.empty();
    // The text may list its stops in any order. Reading the attribute back gives them in the
    // sorted one.
    if (gradientSet)
        mesh.SortStops();
}

std::string ZGradient::StopsText() const
{
    std::ostringstream text;
    // Written in the form stopExpression reads; the brackets are text around a stop, which it
    // ignores.
    for (const GradientGeometry::Stop& stop : mesh.stops)
        text << "[position:" << stop.position << "; color:'" << colorText(stop.color) << "']";
    return text.str();
}

const ZAttributeCatalogue* ZGradient::ClassCatalogue() const
{
    return &gradientCatalogue();
}

bool ZGradient::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = gradientCatalogue().Find(name);
    if (!entry)
        return false;
    switch (entry->index) {
    case COLOR: text = optionalColorText(colorSet, mesh.baseColor); break;
    case GRADIENT: text = gradientSet ? StopsText() : std::string(); break;
    case ORIENTATION: text = std::to_string(mesh.direction); break;
    }
    return true;
}

bool ZGradient::StopsChanged() const
{
    // With equal sizes, one index serves both lists below.
    if (mesh.stops.size() != built.stops.size())
        return true;
    for (size_t i = 0; i < mesh.stops.size(); ++i)
        if (mesh.stops[i].position != built.stops[i].position || !sameColor(mesh.stops[i].color, built.stops[i].color))
            return true;
    return false;
}

void ZGradient::UpdateSelf(bool runHandlers)
{
    // The handlers run before the comparison, so what they change is built in this same update.
    // ZObject gets false below because this method runs the handlers itself, around its own work.
    if (runHandlers)
        RunStartAndUpdateHandlers();
    ZObject::UpdateSelf(false);

    const bool stopsChanged = StopsChanged();
    // The last condition catches stops without triangles: just after Init, and after a refused
    // claim, which is thus tried again at every update.
    const bool rebuild = stopsChanged || renderWidth != built.width || renderHeight != built.height ||
                         colorSet != built.colorSet || !sameColor(mesh.baseColor, built.baseColor) ||
                         gradientSet != built.gradientSet || mesh.direction != built.orientation ||
                         (!mesh.stops.empty() && mesh.triangles.count == 0);
    // A rebuild always re-tints, since the tinted colours must match the new vertices in number
    // and order.
    const bool retint = rebuild || !std::equal(worldColor, worldColor + 4, built.objectColor);
    if (rebuild) {
        mesh.SetSize(int32_t(renderWidth), int32_t(renderHeight));
        // Two triangles a stop and two for the ends, each kept twice (its place on the screen).
        if (geometry.Hold(4 * uint64_t(mesh.stops.size()) + 4)) {
            mesh.Build();
        } else {
            // The old triangles go as well, so a refused gradient does not stay on the screen in
            // its former shape.
            mesh.triangles.Free();
            mesh.triangleColors.Free();
            reportGeometryRefusal(*this, geometry, "nothing");
        }
    }
    if (retint)
        Tint();
    MapToScreen();
    if (runHandlers)
        RunLateUpdateHandler();
    // The stops are copied only when they differ, which spares a list copy at every other update;
    // the plain values are always taken.
    TakeSnapshot(stopsChanged);
}

// Starts from the mesh's own colours each time, never from the last tinted ones, so tints do not
// add up: a vertex alpha of 0.5 under an object alpha of 0.5 gives about 0.25 however often it
// runs.
void ZGradient::Tint()
{
    const int32_t count = mesh.triangleColors.count;
    if (tintedColors.capacity < count)
        tintedColors.Resize(count);
    tintedColors.count = count;
    for (int32_t i = 0; i < count; ++i) {
        Color c;
        c.FromPacked(uint32_t(mesh.triangleColors.data[i]));
        c.r *= worldColor[0];
        c.g *= worldColor[1];
        c.b *= worldColor[2];
        c.a *= worldColor[3];
        tintedColors.data[i] = int32_t(c.ToPacked());
    }
}

void ZGradient::MapToScreen()
{
    const int32_t count = mesh.triangles.count;
    if (screenTriangles.capacity < count)
        screenTriangles.Resize(count);
    screenTriangles.count = count;
    for (int32_t i = 0; i < count; ++i) {
        // A copy is transformed, so the mesh stays in the object's coordinates and can be mapped
        // anew when the object moves without a rebuild. Each call changes one point in place, from
        // its x on.
        Triangle2d t = mesh.triangles.data[i];
        objectToScreen.TransformPointArray(&t.a.x);
        objectToScreen.TransformPointArray(&t.b.x);
        objectToScreen.TransformPointArray(&t.c.x);
        screenTriangles.data[i] = t;
    }
}

void ZGradient::TakeSnapshot(bool withStops)
{
    built.width = renderWidth;
    built.height = renderHeight;
    built.colorSet = colorSet;
    built.baseColor = mesh.baseColor;
    built.gradientSet = gradientSet;
    built.orientation = mesh.direction;
    if (withStops)
        built.stops = mesh.stops;
    std::copy(worldColor, worldColor + 4, built.objectColor);
}

void ZGradient::DrawSelf()
{
    ZObject::DrawSelf();
    // Three colours are needed per triangle, 6 for 2 triangles. With fewer, the draw call would
    // read past the end of the colours.
    if (screenTriangles.count < 1 || tintedColors.count < 3 * screenTriangles.count)
        return;
    // The triangles are read as one run of doubles, six to a triangle, so Triangle2d must stay six
    // doubles without padding.
    const double* points = &screenTriangles.data[0].a.x;
    cp_3d_drawTrianglesColored(-1, points, points, reinterpret_cast<const uint8_t*>(tintedColors.data),
                               3 * screenTriangles.count);
}

void ZGradient::Copy(const ZGradient& other)
{
    mesh.CopyFrom(other.mesh);
    colorSet = other.colorSet;
    gradientSet = other.gradientSet;
    tintedColors.Assign(other.tintedColors);
    screenTriangles.Assign(other.screenTriangles);
    geometry = other.geometry;
    // The copy has to hold a claim for its own triangles. When that is refused it keeps the inputs
    // but none of the arrays, and its next update with stops tries again.
    if (!geometry.Hold(4 * uint64_t(mesh.stops.size()) + 4)) {
        mesh.triangles.Free();
        mesh.triangleColors.Free();
        tintedColors.Free();
        screenTriangles.Free();
    }
    built = other.built;
    ZObject::Copy(other);
}
