// The one line a document gets when its elements reach its geometry allowance.
#pragma once

class BudgetClaim;
class ZObject;

// Logs, the first time only for the element's document, that the element would take the
// document's geometry past its allowance and shows `fallback` instead, as its further
// elements past it do.
void reportGeometryRefusal(const ZObject& object, const BudgetClaim& claim, const char* fallback);
