// An nlinked_list whose items come from a mempool built with one block at once, for lists
// whose items are launched by the hundred in a shot (bullets, triggers): after the first
// block nothing is allocated until more items are live at once than the pool has slots.
#pragma once

#include "mempool.h"
#include "nlinked_list.h"

template <class T>
class poollinked_list : public nlinked_list<T> {
public:
    explicit poollinked_list(int blockSize) : pool(blockSize) { pool.grow(); }
    // The items go back to the pool before the pool destroys them.
    ~poollinked_list() override { this->clear(); }

    const mempool<T>& Pool() const { return pool; }

protected:
    T* obtain_item() override { return pool.alloc(); }
    void release_item(T* item) override { pool.free(item); }

private:
    mempool<T> pool;
};
