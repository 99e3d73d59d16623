/*
 * Exercises the intrusive linked list with its cursor CI, the block pool, and the list that takes
 * its items from such a pool. The list tests build short lists, move the cursor, and compare the
 * order of values in both directions. The pool tests compare addresses and count constructor and
 * destructor calls to show when memory is reused and when items really end.
 */
#include "core/containers/mempool.h"
#include "core/containers/nlinked_list.h"
#include "core/containers/poollinked_list.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The list links items through their own next and prev, so an item type has to provide both. The
// two counters are shared by all tests in the process, which is why tests compare differences and
// not totals.
struct Item {
    Item* next = nullptr;
    Item* prev = nullptr;
    int value = 0;
    static inline int constructed = 0;
    static inline int destroyed = 0;
    Item() { ++constructed; }
    ~Item() { ++destroyed; }
};

// The values from first to last, checked against the back links on the way.
std::vector<int> values(const nlinked_list<Item>& list)
{
    std::vector<int> out;
    const Item* previous = nullptr;
    for (const Item* i = list.first; i; i = i->next) {
        EXPECT_EQ(i->prev, previous);
        previous = i;
        out.push_back(i->value);
    }
    EXPECT_EQ(list.last, previous);
    return out;
}

Item* append(nlinked_list<Item>& list, int value)
{
    Item* item = list.add_last();
    item->value = value;
    return item;
}

} // namespace

TEST(ObjectList, AddingMovesTheCursorToTheNewItem)
{
    nlinked_list<Item> list;
    EXPECT_TRUE(list.empty());
    Item* a = append(list, 1);
    EXPECT_EQ(list.first, a);
    EXPECT_EQ(list.last, a);
    EXPECT_EQ(list.CI, a);
    Item* b = append(list, 2);
    EXPECT_EQ(list.CI, b);

    list.add_first()->value = 0;
    EXPECT_EQ(list.CI, list.first);
    EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2}));

    // add_item goes in before CI; on the first item it becomes the new first.
    list.add_item()->value = -1;
    EXPECT_EQ(list.first, list.CI);
    // With CI on the item of value 2, the new 5 lands between 1 and 2 and becomes the current
    // item.
    list.CI = b;
    list.add_item()->value = 5;
    EXPECT_EQ(values(list), (std::vector<int>{-1, 0, 1, 5, 2}));
    EXPECT_EQ(list.CI->value, 5);

    // With no item to insert before, add_item makes the new one first, last and current at once.
    nlinked_list<Item> empty;
    empty.add_item()->value = 9;
    EXPECT_EQ(empty.first, empty.last);
    EXPECT_EQ(empty.CI, empty.first);
}

TEST(ObjectList, RemovingLeavesTheCursorOnTheNeighbourThatFollows)
{
    struct Case {
        const char* what;
        int remove; // position of the removed item in {10, 20, 30}
        std::vector<int> left;
        int cursor; // value under CI afterwards
    };
    // The cursor moves to the successor of the removed item; removing the last one, 30, moves it
    // back to 20.
    const Case cases[] = {
        {"first", 0, {20, 30}, 20},
        {"middle", 1, {10, 30}, 30},
        {"last", 2, {10, 20}, 20},
    };
    for (const Case& c : cases) {
        nlinked_list<Item> list;
        std::vector<Item*> items = {append(list, 10), append(list, 20), append(list, 30)};
        list.CI = items[size_t(c.remove)];
        list.remove_current();
        EXPECT_EQ(values(list), c.left) << c.what;
        ASSERT_NE(list.CI, nullptr) << c.what;
        EXPECT_EQ(list.CI->value, c.cursor) << c.what;
    }

    nlinked_list<Item> single;
    append(single, 1);
    single.remove_current();
    EXPECT_EQ(single.CI, nullptr);
    EXPECT_EQ(single.first, nullptr);
    EXPECT_EQ(single.last, nullptr);
}

TEST(ObjectList, TheRemovingWalkVisitsEveryItemOnce)
{
    nlinked_list<Item> list;
    for (int v = 1; v <= 6; ++v)
        append(list, v);
    std::vector<int> seen;
    list.CI = list.first;
    while (list.CI) {
        seen.push_back(list.CI->value);
        // Removal already moves CI on to the next item, so only the other branch advances it.
        // Advancing after a removal as well would skip an item.
        if (list.CI->value % 2 == 0) {
            // Has to be read before the removal, which changes list.last. When 6 goes, CI falls
            // back to 5, and without the break 5 would be recorded a second time.
            const bool wasLast = list.CI == list.last;
            list.remove_current();
            if (wasLast)
                break; // CI went back to the predecessor, which was visited already
        } else {
            list.CI = list.CI->next;
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(values(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.CI->value, 5);
}

TEST(ObjectList, DestroyingAListReleasesEveryItem)
{
    const int before = Item::destroyed;
    {
        nlinked_list<Item> list;
        for (int v = 0; v < 5; ++v)
            append(list, v);
    }
    EXPECT_EQ(Item::destroyed - before, 5);
}

TEST(ObjectPool, TakesABlockInAddressOrderAndTheSlotGivenBackLastFirst)
{
    mempool<Item> pool(4);
    Item* a = pool.alloc();
    Item* b = pool.alloc();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(pool.BlockCount(), 1);
    a->value = 42;
    // b is given back first and a second, so a is handed out next and b after it.
    pool.free(b);
    pool.free(a);
    Item* again = pool.alloc();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->value, 42); // kept from its previous use
    EXPECT_EQ(pool.alloc(), b);
}

TEST(ObjectPool, APooledListGrowsByWholeBlocksAndNeverDestroysItemsBetweenUses)
{
    const int constructedBefore = Item::constructed;
    const int destroyedBefore = Item::destroyed;
    {
        poollinked_list<Item> bullets(250);
        EXPECT_EQ(Item::constructed - constructedBefore, 250); // built with its first block
        std::set<Item*> firstBlock;
        for (int i = 0; i < 250; ++i)
            firstBlock.insert(bullets.add_last());
        EXPECT_EQ(bullets.Pool().BlockCount(), 1);
        Item* extra = bullets.add_last(); // the 251st
        EXPECT_EQ(bullets.Pool().BlockCount(), 2);
        EXPECT_EQ(firstBlock.count(extra), 0u);
        // The 251st item makes the pool construct a whole second block, hence 250 more and not
        // one.
        EXPECT_EQ(Item::constructed - constructedBefore, 500);

        bullets.CI = bullets.first->next;
        Item* freed = bullets.CI;
        bullets.remove_current();
        // The slot just given back is taken before the unused ones of the second block.
        EXPECT_EQ(bullets.add_last(), freed);
        bullets.clear();
        // Removing and clearing only return slots to the pool. The destructors run when the list
        // with its pool goes out of scope, for all 500 slots, used or not.
        EXPECT_EQ(Item::destroyed - destroyedBefore, 0);
    }
    EXPECT_EQ(Item::destroyed - destroyedBefore, 500);
}
