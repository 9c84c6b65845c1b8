#pragma once
// A size-class pool for the engine's many small, long-lived allocations
// (objects and components). Made one after another, they sit side by side,
// so a frame walk over thousands of components reads memory in order
// instead of hopping across the heap. Main thread only, like the rest of
// the scene graph.

#include <cstddef>

namespace throng::pool {

void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

}  // namespace throng::pool
