/*
 * Keeps a rectangle's geometry in step with its object's render size and attributes, draws it and,
 * when asked, turns its outline into the object's collider. Setting one of the rectangle's own
 * attributes only stores the value; the outline and the collider follow at the end of Init or in
 * the next UpdateSelf. Both run the same sequence: geometry.Update rebuilds if an input changed,
 * RefreshCollider acts on that result, and ReportRefusal prints an outline that the document's
 * budget turned down.
 */
#include "ZRectangle.h"

#include "geometryRefusal.h"
#include "zoom/model/Zoom.h"
#include "zoom/model/ZmlProject.h"
#include "widgetAttributes.h"
#include "widgetCollider.h"
#include "zoom/model/zmlText.h"

#include "platform/cp_assert.h"

const ZAttributeCatalogue& ZRectangle::widgetCatalogue()
{
    static const ZAttributeCatalogue catalogue("RECTANGLE", {
        {"borderColor", BORDER_COLOR, ""},
        {"borderWidth", BORDER_WIDTH, "1"},
        {"color", COLOR, ""},
        {"radius", RADIUS, "0"},
        {"cornerSteps", CORNER_STEPS, "0"},
        {"setColliderPolygonFlag", SET_COLLIDER_POLYGON_FLAG, "FALSE"},
    });
    return catalogue;
}

ZRectangle::ZRectangle()
{
    ZRectangle::Reset(true);
}

ZRectangle::~ZRectangle()
{
    geometry.Reset();
    setColliderPolygonFlag = appliedColliderFlag = false;
    geometry.Free();
}

void ZRectangle::Reset(bool ownPartOnly)
{
    geometry.Reset();
    setColliderPolygonFlag = appliedColliderFlag = false;
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZRectangle::Clear(bool ownPartOnly)
{
    ZRectangle::Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZRectangle::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                      const boost::property_tree::ptree* attributes, int newDepth)
{
    // Setup starts by resetting the geometry, colours, radius and steps included, so it must run
    // before the default attributes are applied or it would wipe them.
    if (newZoom)
        geometry.Setup(newZoom->GetView(), &newZoom->GetVectorGraphics(), 0, 0, renderWidth, renderHeight);
    else
        geometry.Reset();
    if (GetTag().empty())
        SetTag("RECTANGLE");
    // Defaults go in before ZObject::Init, which receives the attributes given for this object, so
    // that given values replace defaults and not the reverse.
    applyDefaultAttributes(*this, widgetCatalogue());
    const bool ok = ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
    if (ok) {
        // Setup has already built an outline, so Bind first charges that one to the project's
        // budget. Update then rebuilds it if the attributes brought another radius or step count.
        geometry.Bind(newProject ? newProject->Budget() : nullptr);
        RefreshCollider(geometry.Update());
        appliedColliderFlag = setColliderPolygonFlag;
        ReportRefusal();
    }
    return ok;
}

bool ZRectangle::SetAttributeValue(const std::string& name, const std::string& text)
{
    if (ZObject::SetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    bool parsed = true;
    switch (entry->index) {
    case BORDER_COLOR: setOptionalColor(text, geometry.borderColorFlag, geometry.borderColor); break;
    case BORDER_WIDTH: parsed = parseNumber(text, &geometry.borderWidth); break;
    case COLOR: setOptionalColor(text, geometry.colorFlag, geometry.color); break;
    case RADIUS: parsed = parseNumber(text, &geometry.radius); break;
    case CORNER_STEPS: parsed = parseInt(text, &geometry.cornerSteps); break;
    case SET_COLLIDER_POLYGON_FLAG: setColliderPolygonFlag = isTrueText(text); break;
    }
    // A known name with an unreadable number is reported but still returns true: false means only
    // that neither the base nor this class has the attribute.
    if (!parsed)
        printAttributeFailure(*this, name, text);
    return true;
}

const ZAttributeCatalogue* ZRectangle::ClassCatalogue() const
{
    return &widgetCatalogue();
}

bool ZRectangle::GetAttributeValue(const std::string& name, std::string& text) const
{
    if (ZObject::GetAttributeValue(name, text))
        return true;
    const ZAttributeDescriptor* entry = widgetCatalogue().Find(name);
    if (!entry)
        return false;
    switch (entry->index) {
    case BORDER_COLOR: text = optionalColorText(geometry.borderColorFlag, geometry.borderColor); break;
    case BORDER_WIDTH: text = formatNumber(geometry.borderWidth); break;
    case COLOR: text = optionalColorText(geometry.colorFlag, geometry.color); break;
    case RADIUS: text = formatNumber(geometry.radius); break;
    case CORNER_STEPS: text = std::to_string(geometry.cornerSteps); break;
    case SET_COLLIDER_POLYGON_FLAG: text = flagText(setColliderPolygonFlag); break;
    }
    return true;
}

void ZRectangle::UpdateSelf(bool runHandlers)
{
    if (runHandlers)
        RunStartAndUpdateHandlers();
    // The base gets false because this method runs the handlers itself. It is called before the
    // box is filled in, so that the geometry takes the render size as it stands after the base
    // update.
    ZObject::UpdateSelf(false);
    geometry.x = 0;
    geometry.y = 0;
    geometry.width = renderWidth;
    geometry.height = renderHeight;
    RefreshCollider(geometry.Update());
    ReportRefusal();
    if (runHandlers)
        RunLateUpdateHandler();
    appliedColliderFlag = setColliderPolygonFlag;
}

// Touches the collider only when the outline was rebuilt (`force`) or the flag differs from the
// one last applied. With the flag on, changing the radius from 0 to 5 makes Update return true,
// and the new outline replaces the old collider; an unchanged frame returns early.
void ZRectangle::RefreshCollider(bool force)
{
    if (!force && setColliderPolygonFlag == appliedColliderFlag)
        return;
    if (setColliderPolygonFlag)
        setColliderFromOutline(*this, geometry.shape);
    else
        restoreColliderFromAttribute(*this);
}

void ZRectangle::ReportRefusal()
{
    // TakeRefusal clears the mark as it reads it, and a refused build is not retried until an
    // input changes, so a rectangle that stays too large is not reported at every update.
    if (geometry.TakeRefusal())
        reportGeometryRefusal(*this, geometry.claim, "nothing");
}

void ZRectangle::DrawSelf()
{
    // The rectangle is painted before the base draws, so whatever the base paints lies over it.
    // Without a Zoom there is no brush or line width, and only the base draws.
    if (Zoom* zoom = GetZoom())
        geometry.Draw(zoom->GetLineBrush(), objectToScreen, r, g, b, a, zoom->GetLineWidth());
    ZObject::DrawSelf();
}

void ZRectangle::Copy(const ZRectangle& other)
{
    geometry.Copy(other.geometry);
    setColliderPolygonFlag = other.setColliderPolygonFlag;
    appliedColliderFlag = other.appliedColliderFlag;
    ZObject::Copy(other);
}
