#include "geometryRefusal.h"

#include "zoom/model/DocumentBudget.h"
#include "zoom/model/ZObject.h"
#include "zoom/model/Zoom.h"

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
