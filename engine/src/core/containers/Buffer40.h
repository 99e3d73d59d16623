// A malloc buffer with four values beside it, held by the vector graphics context.
#pragma once

#include <cstdint>

struct Buffer40 {
    void* data = nullptr;
    int64_t values[4] = {0, 0, 0, 0};

    Buffer40() = default;
    Buffer40(const Buffer40&) = delete;
    Buffer40& operator=(const Buffer40&) = delete;
    ~Buffer40() { Free(); }

    void Free();
};
