// The gate's accumulator: wall time comes in with each tick, a frame pays one period.
#include "frame_gate.hpp"

#include <algorithm>

namespace byeorisom {

namespace {
// A tick a little early for its frame still runs it (the browser's ticks jitter around the
// display's period), paid back by the next.
constexpr double EARLY_SHARE = 0.1;
// After a long pause (a hidden tab) at most this many periods are owed: the game does not
// race to catch up.
constexpr double MAX_OWED_PERIODS = 2.0;
}  // namespace

FrameGate::FrameGate(double frames_per_second) : period_ms_(1000.0 / frames_per_second) {}

bool FrameGate::tick(double now_ms) {
    if (!last_ms_) {
        last_ms_ = now_ms;
        return true;
    }
    const double elapsed = std::max(0.0, now_ms - *last_ms_);
    last_ms_ = std::max(*last_ms_, now_ms);
    owed_ms_ = std::min(owed_ms_ + elapsed, MAX_OWED_PERIODS * period_ms_);
    if (owed_ms_ < period_ms_ * (1.0 - EARLY_SHARE)) {
        return false;
    }
    owed_ms_ -= period_ms_;
    return true;
}

}  // namespace byeorisom
