// The engine's list of game objects: an intrusive doubly linked list with a current-item
// cursor (CI). The items carry the links themselves (members next and prev of T), so adding
// and removing never allocate list nodes. CI is null exactly when the list is empty. Items
// come from obtain_item and go back through release_item; a derived list may take them from
// a pool instead of the heap. Game thread only: nothing is locked.
#pragma once

#include "platform/cp_assert.h"

template <class T>
class nlinked_list {
public:
    T* CI = nullptr;
    T* first = nullptr;
    T* last = nullptr;

    nlinked_list() = default;
    nlinked_list(const nlinked_list&) = delete;
    nlinked_list& operator=(const nlinked_list&) = delete;
    // A derived list releases its items before its own storage goes; what remains here is
    // released to the heap.
    virtual ~nlinked_list() { clear(); }

    // Appends a new item, which becomes CI.
    T* add_last()
    {
        T* item = obtain_item();
        CP_ASSERT(item && "add_last");
        item->next = nullptr;
        item->prev = last;
        (last ? last->next : first) = item;
        last = item;
        CI = item;
        return item;
    }

    // Prepends a new item, which becomes CI.
    T* add_first()
    {
        T* item = obtain_item();
        CP_ASSERT(item && "add_first");
        item->prev = nullptr;
        item->next = first;
        (first ? first->prev : last) = item;
        first = item;
        CI = item;
        return item;
    }

    // Inserts a new item before CI (the only item of an empty list); it becomes CI.
    T* add_item()
    {
        T* item = obtain_item();
        CP_ASSERT(item && "add_item");
        if (!CI) {
            item->next = item->prev = nullptr;
            first = last = CI = item;
            return item;
        }
        item->next = CI;
        item->prev = CI->prev;
        if (item->prev)
            item->prev->next = item;
        else
            first = item;
        CI->prev = item;
        CI = item;
        return item;
    }

    // Unlinks and releases CI. CI moves to its successor, or to its predecessor when it was
    // the last item, or to null when the list is now empty. Never called on an empty list.
    void remove_current()
    {
        T* item = CI;
        (item->prev ? item->prev->next : first) = item->next;
        (item->next ? item->next->prev : last) = item->prev;
        CI = item->next ? item->next : item->prev;
        item->next = item->prev = nullptr;
        release_item(item);
    }

    // Releases every item, first to last.
    void clear()
    {
        CI = first;
        while (CI)
            remove_current();
    }

    bool empty() const { return CI == nullptr; }

protected:
    virtual T* obtain_item() { return new T; }
    virtual void release_item(T* item) { delete item; }
};
