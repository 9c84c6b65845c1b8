#include "platform/core/SmallPool.h"

#include <memory>
#include <new>
#include <vector>

namespace throng::pool {

namespace {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxSize = 1024;
constexpr std::size_t kClasses = kMaxSize / kGranule;
constexpr std::size_t kSlabBytes = std::size_t{64} * 1024;

struct FreeNode {
    FreeNode* next;
};

struct SizeClass {
    FreeNode* free = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
};

struct Pools {
    SizeClass classes[kClasses];
    std::vector<std::unique_ptr<char[]>> slabs;
};

// One per thread, so worlds played side by side on threads (the level
// checker's) never share a free list; a world lives and dies on one thread.
Pools& pools() {
    // Leaked on purpose: objects may be released during static destruction.
    thread_local Pools* p = new Pools();
    return *p;
}
}  // namespace

// Under the address sanitizer every block comes from the heap, so a use
// after free is still caught. gcc defines __SANITIZE_ADDRESS__; clang
// answers through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define THRONG_POOL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THRONG_POOL_UNDER_ASAN 1
#endif
#endif
#if defined(THRONG_POOL_UNDER_ASAN)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (!kPooled || size > kMaxSize) return ::operator new(size);
    const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    SizeClass& c = pools().classes[rounded / kGranule - 1];
    if (c.free) {
        FreeNode* n = c.free;
        c.free = n->next;
        return n;
    }
    // Compared as a distance: before the first slab both pointers are null,
    // and null plus an offset is undefined.
    if (static_cast<std::size_t>(c.end - c.cursor) < rounded) {
        auto slab = std::make_unique<char[]>(kSlabBytes);
        c.cursor = slab.get();
        c.end = c.cursor + kSlabBytes;
        pools().slabs.push_back(std::move(slab));
    }
    void* p = c.cursor;
    c.cursor += rounded;
    return p;
}

void release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    if (!kPooled || size > kMaxSize) {
        ::operator delete(p);
        return;
    }
    const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
    SizeClass& c = pools().classes[rounded / kGranule - 1];
    auto* n = static_cast<FreeNode*>(p);
    n->next = c.free;
    c.free = n;
}

}  // namespace throng::pool
