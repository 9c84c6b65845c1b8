/*
 * Runs coroutines from a vector of entries: start appends one and runs it to its first wait, the
 * wait reaches suspendCurrent through the promise to record a due time, and resumeDue later
 * continues it. A routine may start another, so runningStack_ holds the indices of those on the
 * call stack, innermost last. Until it empties, finished entries are only marked, which keeps
 * those indices valid.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Component.h"

namespace throng {

void WaitSeconds::await_suspend(Routine::Handle h) const {
    THRONG_ASSERT(h.promise().scheduler, "a Routine must be started with Component::startRoutine");
    h.promise().scheduler->suspendCurrent(seconds);
}

RoutineScheduler::~RoutineScheduler() { cancelAll(); }

// 1e-6 for waits up to a second, then in proportion: 1e-4 for 100 seconds.
double RoutineScheduler::tolerance(double seconds) { return kTimeTolerance * std::max(1.0, seconds); }

void RoutineScheduler::start(Component& owner, Routine routine, double now, int64_t frame) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().scheduler = this;
    now_ = now;
    frame_ = frame;
    Entry e;
    e.handle = h;
    e.owner = &owner;
    e.start = now;
    e.frame = frame;
    entries_.push_back(e);
    ++owner.routineCount_;
    resume(entries_.size() - 1);
}

void RoutineScheduler::resume(std::size_t index) {
    runningStack_.push_back(index);
    entries_[index].running = true;
    Routine::Handle h = entries_[index].handle;
    h.resume();
    runningStack_.pop_back();
    Entry& e = entries_[index];  // re-read: the vector may have grown
    e.running = false;
    if (e.finished) {  // cancelled while it ran
        h.destroy();
        e.handle = {};
        return;
    }
    if (h.done()) {
        // The promise dies with the frame in finish, so the exception is copied out first.
        std::exception_ptr error = h.promise().error;
        finish(e);
        if (error) std::rethrow_exception(error);
    }
}

void RoutineScheduler::finish(Entry& e) {
    if (e.finished) return;
    e.finished = true;
    if (e.owner) --e.owner->routineCount_;
    // A running coroutine's frame must not be destroyed under it; resume does that once control is
    // back.
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::suspendCurrent(double seconds) {
    THRONG_ASSERT(!runningStack_.empty(), "a Routine waits only while it runs");
    Entry& e = entries_[runningStack_.back()];
    e.seconds = seconds;
    e.due = e.start + seconds;
    // Already over now: it can only end in the next frame, which then is
    // where the following wait counts from.
    e.overLate = e.due <= now_ + tolerance(seconds);
    e.frame = frame_;
}

void RoutineScheduler::resumeDue(double now, int64_t frame) {
    now_ = now;
    frame_ = frame;
    // Routines started during the loop land past n, having already run up to their first wait.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (e.finished || e.running || e.frame >= frame) continue;
        if (now + tolerance(e.seconds) < e.due) continue;
        // With start 10 and a wait of 0.5, a frame at 10.52 sets start to 10.5, so another 0.5 is
        // due at 11.0, not 11.02. Set before resume, because suspendCurrent reads it.
        entries_[i].start = e.overLate ? now : e.due;
        resume(i);
    }
    if (runningStack_.empty()) compact();
}

void RoutineScheduler::cancelOwnedBy(const Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (Entry& e : entries_)
        if (e.owner == &owner && !e.finished) finish(e);
}

void RoutineScheduler::cancelAll() {
    for (Entry& e : entries_) {
        if (!e.finished)
            finish(e);
        else if (e.handle && !e.running) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    // When a routine is still running, resume needs its entry after the coroutine returns.
    if (runningStack_.empty()) entries_.clear();
}

void RoutineScheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.finished; }),
                   entries_.end());
}

}  // namespace throng
