#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Component.h"

namespace throng {

void WaitSeconds::await_suspend(Routine::Handle h) const {
    assert(h.promise().scheduler && "a Routine must be started with Component::startRoutine");
    h.promise().scheduler->suspendCurrent(seconds);
}

RoutineScheduler::~RoutineScheduler() { cancelAll(); }

void RoutineScheduler::start(Component& owner, Routine routine, double now, int64_t frame) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.promise().scheduler = this;
    now_ = now;
    frame_ = frame;
    entries_.push_back(Entry{h, &owner, now, 0.0, frame, false, false});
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
        std::exception_ptr error = h.promise().error;
        finish(e);
        if (error) std::rethrow_exception(error);
    }
}

void RoutineScheduler::finish(Entry& e) {
    if (e.finished) return;
    e.finished = true;
    if (e.owner) --e.owner->routineCount_;
    if (!e.running && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::suspendCurrent(double seconds) {
    assert(!runningStack_.empty());
    Entry& e = entries_[runningStack_.back()];
    e.start = now_;
    e.seconds = seconds;
    e.frame = frame_;
}

void RoutineScheduler::resumeDue(double now, int64_t frame) {
    now_ = now;
    frame_ = frame;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (e.finished || e.running || e.frame >= frame) continue;
        double tolerance = kTimeTolerance * std::max(1.0, e.seconds);
        if (now - e.start + tolerance >= e.seconds) resume(i);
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
        if (!e.finished) finish(e);
        else if (e.handle && !e.running) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    if (runningStack_.empty()) entries_.clear();
}

void RoutineScheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.finished; }),
                   entries_.end());
}

}  // namespace throng
