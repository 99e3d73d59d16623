// What an element's geometry takes of its document's allowance where the element cannot count
// it up front (a text's letters), and the one line a document gets when its elements reach it.
#pragma once

class BudgetClaim;
class EzText;
class ZObject;

// Logs, the first time only for the element's document, that the element would take the
// document's geometry past its allowance and shows `fallback` instead, as its further
// elements past it do.
void reportGeometryRefusal(const ZObject& object, const BudgetClaim& claim, const char* fallback);

// A text keeps its letters' triangles, their copies in its style and their places on the
// screen. Before the block's update: the letters the document has room for, so that the
// letters past it are not laid out at all.
void limitTextLetters(EzText& block, const BudgetClaim& claim);
// After its geometry build: holds what the block keeps, or drops it (the text shows nothing)
// when the document has no room for it, said once for the document.
void holdTextGeometry(const ZObject& object, EzText& block, BudgetClaim& claim);
