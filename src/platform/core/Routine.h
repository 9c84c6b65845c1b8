#pragma once
// Waiting routines: C++20 coroutines owned by a component.
//
//   Routine delayedSpawn(float num) {
//       for (int i = 0; i < num; ++i) { co_await wait(0.5f / num); ... }
//   }
//   startRoutine(delayedSpawn(5));
//
// Starting a routine runs it at once, inside the call, up to its first wait.
// `co_await wait(d)` resumes in the first frame whose game time t has
// t >= start + d. For a routine's first wait, start is the game time of the
// frame it began in; for each later one, the time the wait before it was due,
// so the waits of a sequence add up to their stated total. A wait never
// resumes within the frame in which it began, so `wait(0)` and `nextFrame()`
// resume in the next frame, and the wait after one that was already over
// when it began counts from that next frame. The scheduler resumes due
// routines once per frame, in the order they were started. A routine ends
// when its owner's object is destroyed or deactivated; its frame (locals
// included) is released then, and it never resumes.

#include <coroutine>
#include <exception>
#include <utility>

namespace throng {

class RoutineScheduler;

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// Awaitable: pause for `seconds` of game time (0 = the next frame).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) { return WaitSeconds{seconds}; }
inline WaitSeconds nextFrame() { return WaitSeconds{0.0}; }

}  // namespace throng
