#pragma once
// Holds every suspended waiting routine of a world and resumes the due ones
// once per frame (the "resume waiting routines" stage of World::runFrame).
//
// A wait is due at its start plus its length. A routine's first wait starts
// at the game time of the frame it begins in; each later one starts when the
// wait before it was due, so a sequence of waits keeps its stated total
// instead of gaining a frame's rounding at every step. A routine still
// resumes at most once per frame and never before its wait is due: a wait
// that is already over in the frame it begins (a pause of 0, or one shorter
// than how late the routine resumed) ends in the next frame, and the wait
// after it starts from that frame's time, so waits shorter than a frame take
// a frame each.

#include <cstdint>
#include <vector>

#include "platform/core/Routine.h"

namespace throng {

class Component;

class RoutineScheduler {
public:
    // Time tolerance for "t - start >= d": game time is a sum of frame deltas
    // and waits are often floats (0.1f is a hair above 0.1), so a wait that is
    // due on paper must not slip a frame on rounding.
    static constexpr double kTimeTolerance = 1e-6;

    ~RoutineScheduler();

    void start(Component& owner, Routine routine, double now, int64_t frame);
    // Resumes every routine whose wait began before `frame` and is due at `now`.
    void resumeDue(double now, int64_t frame);
    // Ends every routine owned by `owner`.
    void cancelOwnedBy(const Component& owner);
    void cancelAll();
    std::size_t size() const { return entries_.size(); }

    // Called by WaitSeconds from inside the running routine.
    void suspendCurrent(double seconds);

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        double start = 0;       // where the next wait starts counting
        double due = 0;         // when the pending wait is over
        double seconds = 0;     // its length
        bool overLate = false;  // it was over in the frame it began
        int64_t frame = 0;      // the frame it began in
        bool running = false;
        bool finished = false;
    };
    static double tolerance(double seconds);
    void resume(std::size_t index);
    void finish(Entry& e);
    void compact();

    std::vector<Entry> entries_;
    std::vector<std::size_t> runningStack_;
    double now_ = 0;
    int64_t frame_ = 0;
};

}  // namespace throng
