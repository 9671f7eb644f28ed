// Paces the browser's game frames to 60 a second of wall time whatever the display's
// refresh rate: the browser calls once per animation tick, and the gate says whether a
// game frame is due at that tick.
#pragma once

#include <optional>

namespace byeorisom {

class FrameGate {
  public:
    explicit FrameGate(double frames_per_second = 60.0);

    // Whether a game frame runs at the animation tick at `now_ms` (a clock that only goes
    // forward; one that goes back counts as no time passed). At most one frame per tick.
    bool tick(double now_ms);

  private:
    double period_ms_;
    // Wall time not yet paid for by frames; kept between ticks, so a 75 Hz display runs
    // four frames in five ticks instead of every other tick.
    double owed_ms_ = 0;
    std::optional<double> last_ms_;
};

}  // namespace byeorisom
