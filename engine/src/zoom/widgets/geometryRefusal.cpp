#include "geometryRefusal.h"

#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZObject.h"
#include "zoom/model/Zoom.h"

#include "text/layout/EzText.h"

#include <cstdint>

void reportGeometryRefusal(const ZObject& object, const BudgetClaim& claim, const char* fallback)
{
    Zoom* zoom = object.GetZoom();
    if (!zoom || !claim.FirstRefusal())
        return;
    zoom->PrintRefusal("Error: the %s \"%s\" would take its document's geometry past %llu units; it shows %s, as do the "
                "document's further elements past it\n",
                object.GetTag().c_str(), object.GetId().c_str(),
                static_cast<unsigned long long>(DocumentBudget::kGeometryUnits), fallback);
}

void limitTextLetters(EzText& block, const BudgetClaim& claim)
{
    // Two triangles a letter, laid out once, then placed with its style's copies and projected.
    const uint64_t perLetter = 2 + 4 * uint64_t(1 + EzText::StyleCopies(block.style));
    // A text takes at most three quarters of the room left, so that one long text is cut to fit
    // and the texts after it still show theirs.
    const uint64_t room = claim.Room() / 4 * 3 / perLetter;
    block.letterLimit = room < SIZE_MAX ? size_t(room) : SIZE_MAX;
}

void holdTextGeometry(const ZObject& object, EzText& block, BudgetClaim& claim)
{
    // A cropped letter may be cut into several triangles: what is held is what was built.
    const uint64_t units =
        uint64_t(block.GetBaseMesh().TriangleCount()) + 2 * uint64_t(block.GetFinalMesh().TriangleCount());
    const bool held = claim.Hold(units);
    if (!held)
        block.DropGeometry();
    if (!held || block.lettersRefused)
        reportGeometryRefusal(object, claim, held ? "the letters that fit" : "no text");
}
