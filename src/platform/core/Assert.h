#pragma once
// THRONG_ASSERT(cond, message): a check of what the engine's own callers
// must never do (a parent cycle, an empty Ref followed, a frame inside a
// frame). Unlike assert() it runs in the release build that the tests and
// CI use, so a broken rule is seen where it is broken instead of as a crash
// somewhere later. Bad data never reaches one: data errors are reported as
// such, with the file, the object and the field.
//
// A failed check calls the handler, which by default logs
// "core: <message> (<condition>, <file>:<line>)" and aborts. Building with
// THRONG_DISABLE_ASSERT compiles the checks out.

namespace throng {

// Called with the failed condition's text, the message, and where it is.
// A handler that returns is followed by an abort all the same.
using AssertHandler = void (*)(const char* condition, const char* message, const char* file, int line);

// Installs `handler` (nullptr: the default one) and returns the one before.
AssertHandler setAssertHandler(AssertHandler handler);

namespace detail {
[[noreturn]] void assertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace detail

}  // namespace throng

#if defined(THRONG_DISABLE_ASSERT)
#define THRONG_ASSERT(cond, message) ((void)0)
#else
#define THRONG_ASSERT(cond, message) \
    ((cond) ? (void)0 : ::throng::detail::assertFailed(#cond, message, __FILE__, __LINE__))
#endif
