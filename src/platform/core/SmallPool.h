#pragma once
// A size-class pool for the engine's many small, long-lived allocations
// (objects and components). Made one after another, they sit side by side,
// so a frame walk over thousands of components reads memory in order
// instead of hopping across the heap. One pool per thread, unlocked: a world
// and its scene graph are made, used and destroyed on one thread, and worlds
// on other threads (the level checker's) have pools of their own.

#include <cstddef>

namespace throng::pool {

void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

}  // namespace throng::pool
