/*
 * Holds one process-wide list of field pointers, each with its own test function, behind a single
 * mutex; a query walks the list and stops at the first test that answers true.
 */
#include "passwordFields.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Entry {
    const void* field;
    bool (*focusedPassword)(const void*);
};

// Never destroyed: fields in static storage leave the list at exit, in any order.
std::vector<Entry>& entries()
{
    static auto* list = new std::vector<Entry>;
    return *list;
}

std::mutex& entriesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

} // namespace

bool isPasswordFieldFocused()
{
    std::lock_guard<std::mutex> guard(entriesLock());
    // The tests run with the lock held, and std::mutex is not recursive, so a test must not add or
    // remove a field.
    for (const Entry& e : entries())
        if (e.focusedPassword(e.field))
            return true;
    return false;
}

void addPasswordField(const void* field, bool (*focusedPassword)(const void*))
{
    std::lock_guard<std::mutex> guard(entriesLock());
    entries().push_back({field, focusedPassword});
}

void removePasswordField(const void* field)
{
    std::lock_guard<std::mutex> guard(entriesLock());
    auto& list = entries();
    list.erase(std::remove_if(list.begin(), list.end(), [field](const Entry& e) { return e.field == field; }),
               list.end());
}
