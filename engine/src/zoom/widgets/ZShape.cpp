/*
 * Connects a vector outline to the object tree: attribute text is parsed into the fields of a
 * ZShapeGeometry, and updates turn those into a loaded and fitted outline. Init sets the geometry
 * up, applies defaults and given attributes, then binds the budget claim and does the first load
 * and fit. UpdateSelf wraps load and fit around the base layout, since the natural size feeds the
 * layout and the resulting render size feeds the fit. A refit also refreshes the collider. Budget
 * refusals gather in the geometry and are reported after fitting and after drawing.
 */
#include "ZShape.h"

#include "geometryRefusal.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/ZmlProject.h"
#include "widgetAttributes.h"
#include "widgetCollider.h"
#include "zoom/model/zmlText.h"

#include "platform/cp_assert.h"

#include <strings.h>

namespace {

// The position of a name is its FillMode value, so the order must follow that enum, and the count
// of 5 passed with the table in the setter and getter must grow with it.
const char* const kShapeFillModes[] = {"none", "stretch", "border", "preserveAspectFit", "preserveAspectCrop"};

} // namespace

const ZAttributeCatalogue& ZShape::widgetCatalogue()
{
    // The middle entry is the case number in the two switches. A new row needs a case in both
    // SetAttributeValue and GetAttributeValue, or its name is accepted without effect.
    static const ZAttributeCatalogue catalogue("SHAPE", {
        {"borderColor", BORDER_COLOR, "white"},
        {"borderWidth", BORDER_WIDTH, "1"},
        {"color", COLOR, "white"},
        {"polygonCurveTolerance", POLYGON_CURVE_TOLERANCE, "1"},
        {"polygon", POLYGON,
         "m 90,32.5 16.66667,35 36.25,4.583333 L 117.5,97.916667 123.75,135.41667 90,118.75 57.916667,135.41667 "
         "63.333333,99.166667 36.666667,72.5 73.75,66.666667 Z"},
        {"setColliderPolygonFlag", SET_COLLIDER_POLYGON_FLAG, "FALSE"},
        {"mirrorFlag", MIRROR_FLAG, "FALSE"},
        {"flipFlag", FLIP_FLAG, "FALSE"},
        {"polygonFillMode", POLYGON_FILL_MODE, "none"},
        {"borderLeft", BORDER_LEFT, ""},
        {"borderTop", BORDER_TOP, ""},
        {"borderRight", BORDER_RIGHT, ""},
        {"borderBottom", BORDER_BOTTOM, ""},
    });
    return catalogue;
}

ZShape::ZShape()
{
    ZShape::Reset(true);
}

ZShape::~ZShape()
{
    shape.Free();
    setColliderPolygonFlag = appliedColliderFlag = false;
}

void ZShape::Reset(bool ownPartOnly)
{
    shape.Reset();
    setColliderPolygonFlag = appliedColliderFlag = false;
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZShape::Clear(bool ownPartOnly)
{
    shape.Free();
    // Free has already reset the geometry; this call adds the two collider flags.
    ZShape::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

std::string ZShape::Folder() const
{
    return GetProject() ? GetProject()->GetDirectory() : std::string();
}

bool ZShape::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                  const boost::property_tree::ptree* attributes, int newDepth)
{
    // Setup begins by resetting the geometry, so it has to run before the attributes are applied;
    // later it would wipe the parsed path, colours and insets.
    if (newZoom)
        shape.Setup(newZoom->GetView(), &newZoom->GetVectorGraphics(), newZoom->GetTranslator(), renderWidth,
                    renderHeight, newProject ? newProject->GetDirectory() : std::string());
    else
        shape.Reset();
    if (GetTag().empty())
        SetTag("SHAPE");
    applyDefaultAttributes(*this, widgetCatalogue());
    const bool ok = ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
    if (ok) {
        // Bound after Setup, whose reset releases the claim, and before the load below, which
        // takes its segment limit from the claim's room. Setup loaded an empty path, so the real
        // outline is first read here.
        shape.claim.Bind(newProject ? newProject->Budget() : nullptr);
        const bool loaded = shape.ReloadPath(Folder());
        RefreshCollider(shape.Fit(loaded));
        appliedColliderFlag = setColliderPolygonFlag;
        ReportRefusal();
    }
    return ok;
}

bool ZShape::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    bool parsed = true;
    switch (entry->index) {
    case BORDER_COLOR: setOptionalColor(text, shape.borderColorFlag, shape.borderColor); break;
    case BORDER_WIDTH: parsed = parseNumber(text, &shape.borderWidth); break;
    case COLOR: setOptionalColor(text, shape.colorFlag, shape.color); break;
    case POLYGON_CURVE_TOLERANCE: parsed = parseInt(text, &shape.curveTolerance); break;
    case POLYGON: shape.path = strcasecmp(text.c_str(), "(none)") == 0 ? std::string() : text; break;
    case SET_COLLIDER_POLYGON_FLAG: setColliderPolygonFlag = isTrueText(text); break;
    case MIRROR_FLAG: shape.mirror = isTrueText(text); break;
    case FLIP_FLAG: shape.flip = isTrueText(text); break;
    case POLYGON_FILL_MODE: shape.fillMode = enumFromName(text, kShapeFillModes, 5, 0); break;
    case BORDER_LEFT: parsed = setOptionalNumber(text, shape.left.flag, shape.left.value); break;
    case BORDER_TOP: parsed = setOptionalNumber(text, shape.top.flag, shape.top.value); break;
    case BORDER_RIGHT: parsed = setOptionalNumber(text, shape.right.flag, shape.right.value); break;
    case BORDER_BOTTOM: parsed = setOptionalNumber(text, shape.bottom.flag, shape.bottom.value); break;
    }
    // A known name counts as handled even when its value does not parse: the failure is printed
    // and the result stays true. False is kept for names that neither the base nor this catalogue
    // knows.
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZShape::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZShape::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    switch (entry->index) {
    case BORDER_COLOR: text = optionalColorText(shape.borderColorFlag, shape.borderColor); break;
    case BORDER_WIDTH: text = formatNumber(shape.borderWidth); break;
    case COLOR: text = optionalColorText(shape.colorFlag, shape.color); break;
    case POLYGON_CURVE_TOLERANCE: text = std::to_string(shape.curveTolerance); break;
    case POLYGON: text = shape.path; break;
    case SET_COLLIDER_POLYGON_FLAG: text = flagText(setColliderPolygonFlag); break;
    case MIRROR_FLAG: text = flagText(shape.mirror); break;
    case FLIP_FLAG: text = flagText(shape.flip); break;
    case POLYGON_FILL_MODE: text = enumName(shape.fillMode, kShapeFillModes, 5); break;
    case BORDER_LEFT: text = optionalNumberText(shape.left.flag, shape.left.value); break;
    case BORDER_TOP: text = optionalNumberText(shape.top.flag, shape.top.value); break;
    case BORDER_RIGHT: text = optionalNumberText(shape.right.flag, shape.right.value); break;
    case BORDER_BOTTOM: text = optionalNumberText(shape.bottom.flag, shape.bottom.value); break;
    }
    return true;
}

void ZShape::RefreshCollider(bool force)
{
    // A refit forces the refresh because the collider is taken from the fitted points. Without a
    // refit, only a flag that differs from the last applied value leads to work.
    if (!force && setColliderPolygonFlag == appliedColliderFlag)
        return;
    if (setColliderPolygonFlag)
        setColliderFromOutline(*this, shape.fitted);
    else
        restoreColliderFromAttribute(*this);
}

void ZShape::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    // Runs after the handlers, so that a path or tolerance they changed is loaded in the same
    // update.
    const bool loaded = shape.ReloadPath(Folder());
    // The width decides for both: a natural size of 0 by 50 gives an implicit size of 0 by 0.
    if (shape.naturalWidth != 0) {
        implicitWidth = shape.naturalWidth;
        implicitHeight = shape.naturalHeight;
    } else {
        implicitWidth = implicitHeight = 0;
    }
    // The handlers are run by this method itself, before and after, so the base gets false. The
    // implicit size must be set by now, and the render size is read only afterwards.
    ZObject::UpdateSelf(false);
    shape.x = shape.y = 0;
    shape.width = renderWidth;
    shape.height = renderHeight;
    // A fresh load forces the fit, because the loaded points are not among the inputs that Fit
    // compares.
    RefreshCollider(shape.Fit(loaded));
    ReportRefusal();
    if (runHandlers)
        RunLateUpdateHandler();
    appliedColliderFlag = setColliderPolygonFlag;
}

void ZShape::RetranslateSelf()
{
    ZObject::RetranslateSelf();
    // A localised ".svg" file may differ in the new language.
    shape.LoadPathNow(Folder());
    // LoadPathNow clears this flag and remembers the path, so the next ReloadPath would report no
    // load and the fitted outline would keep the old language's points. Setting it makes the next
    // update load again and so force a fit.
    shape.reloadPending = true;
}

void ZShape::DrawSelf()
{
    if (Zoom* zoom = GetZoom())
        shape.Draw(zoom->GetLineBrush(), objectToScreen, r, g, b, a, zoom->GetLineWidth());
    // A fill may be triangulated, and refused, during the draw above, so the report is made here
    // as well.
    ReportRefusal();
    ZObject::DrawSelf();
}

void ZShape::ReportRefusal()
{
    if (shape.TakeRefusal())
        reportGeometryRefusal(*this, shape.claim, "its outline without a fill, or nothing");
}

void ZShape::Copy(const ZShape& other)
{
    // The copy forgets its load and fit inputs, so its next update loads, fits and thereby
    // refreshes its collider whatever the copied flags say.
    shape.Copy(other.shape);
    setColliderPolygonFlag = other.setColliderPolygonFlag;
    appliedColliderFlag = other.appliedColliderFlag;
    ZObject::Copy(other);
}
