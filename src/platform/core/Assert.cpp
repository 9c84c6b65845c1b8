/*
 * Passes a failed check to one process-wide handler, swapped atomically, then ends the process.
 */
#include "platform/core/Assert.h"

#include <atomic>
#include <cstdlib>

#include "platform/core/Log.h"

namespace throng {

namespace {

void logAndAbort(const char* condition, const char* message, const char* file, int line) {
    log().critical("core: {} ({}, {}:{})", message, condition, file, line);
    // abort() does not flush buffered output, so the message could be lost without this.
    log().flush();
}

std::atomic<AssertHandler> handler_{&logAndAbort};

}  // namespace

AssertHandler setAssertHandler(AssertHandler handler) { return handler_.exchange(handler ? handler : &logAndAbort); }

namespace detail {
void assertFailed(const char* condition, const char* message, const char* file, int line) {
    handler_.load()(condition, message, file, line);
    // Reached when a handler returns; it keeps the [[noreturn]] promise.
    std::abort();
}
}  // namespace detail

}  // namespace throng
