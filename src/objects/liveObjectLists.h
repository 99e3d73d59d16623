// The live objects of every weapon-object class as the developers' object viewer sees them:
// each class enters its list here by its kind (ACTION_BULLET ... ACTION_DEBRIS) while it
// exists. A view is a plain record of one object; removing takes the object off its
// list at once and frees it without running its hooks. Game thread only, between two steps.
#pragma once

#include <cstdint>
#include <functional>

struct LiveObjectView {
    const void* object;
    uint32_t serial;
    double x, y;
    const char* name; // the name of the object's record
};

struct LiveObjectList {
    const void* owner; // the class that entered the list
    std::function<void(const std::function<void(const LiveObjectView&)>&)> forEach;
    std::function<bool(const void* object)> remove;
};

void enterLiveObjectList(int kind, LiveObjectList list);
// A class that goes takes its list with it, unless another class of its kind came since.
void leaveLiveObjectList(int kind, const void* owner);
// Null for a kind no class has entered.
const LiveObjectList* findLiveObjectList(int kind);
