#pragma once
// Sent to the world's events when a run is won or lost, beside the end
// screens' recorded call ("screens", "onWinningGame" | "onLoosingGame"), so
// what follows the run as it goes (play's report) hears the outcome as a
// value rather than a call's name.

struct RunEnded {
    bool won = false;
};
