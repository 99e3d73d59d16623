/*
 * Keeps one table from kind to live list, which classes fill and the viewer searches.
 */
#include "liveObjectLists.h"

#include "platform/cp_app.h"

#include <map>

namespace {

// Filled while the classes are constructed at static initialisation, so it must exist first.
std::map<int, LiveObjectList>& lists()
{
    static std::map<int, LiveObjectList> table;
    return table;
}

} // namespace

void enterLiveObjectList(int kind, LiveObjectList list)
{
    cp_assertGameThread("enterLiveObjectList");
    // A second class of the same kind replaces the first one's list.
    lists()[kind] = std::move(list);
}

void leaveLiveObjectList(int kind, const void* owner)
{
    cp_assertGameThread("leaveLiveObjectList");
    const auto found = lists().find(kind);
    if (found != lists().end() && found->second.owner == owner)
        lists().erase(found);
}

// The pointer holds until that kind's entry is erased; entering again changes the list behind it.
const LiveObjectList* findLiveObjectList(int kind)
{
    const auto found = lists().find(kind);
    return found == lists().end() ? nullptr : &found->second;
}
