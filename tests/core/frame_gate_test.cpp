// The browser's frame gate: 60 game frames a second of wall time on displays of any
// refresh rate, never two in one tick, and no rush of frames after a long pause.
#include "frame_gate.hpp"

#include <gtest/gtest.h>

#include <random>

namespace byeorisom {
namespace {

// Ticks of a display at `hertz` for `seconds`, each up to `jitter_ms` early or late;
// the result counts the frames the gate let through.
int frames_in(FrameGate& gate, double hertz, double seconds, double start_ms = 0,
              double jitter_ms = 0.0, unsigned seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-jitter_ms, jitter_ms);
    const int ticks = static_cast<int>(hertz * seconds);
    int frames = 0;
    for (int i = 1; i <= ticks; ++i) {
        frames += gate.tick(start_ms + i * 1000.0 / hertz + jitter(rng)) ? 1 : 0;
    }
    return frames;
}

TEST(FrameGate, SixtyFramesASecondOnEveryRefreshRate) {
    for (const double hertz : {60.0, 75.0, 90.0, 100.0, 120.0, 144.0, 165.0, 240.0}) {
        for (const double jitter : {0.0, 1.5}) {
            FrameGate gate;
            gate.tick(0);
            const int frames = frames_in(gate, hertz, 10.0, 0, jitter);
            EXPECT_GE(frames, 595) << hertz << " Hz, jitter " << jitter << " ms";
            EXPECT_LE(frames, 601) << hertz << " Hz, jitter " << jitter << " ms";
        }
    }
}

TEST(FrameGate, SlowerDisplaysRunAFrameEveryTick) {
    for (const double hertz : {30.0, 50.0, 59.94}) {
        FrameGate gate;
        gate.tick(0);
        const int ticks = static_cast<int>(hertz * 10);
        EXPECT_EQ(frames_in(gate, hertz, 10.0), ticks) << hertz << " Hz";
    }
}

TEST(FrameGate, FirstTickRunsAndALongPauseOwesAtMostOneExtraFrame) {
    FrameGate gate;
    EXPECT_TRUE(gate.tick(5000.0));
    EXPECT_FALSE(gate.tick(5000.0)) << "a second call in the same tick";
    frames_in(gate, 144.0, 1.0, 5000.0);
    // A hidden tab: no ticks for a minute, then 144 Hz again.
    int burst = 0;
    for (int i = 1; i <= 5; ++i) {
        burst += gate.tick(66000.0 + i * 1000.0 / 144.0) ? 1 : 0;
    }
    EXPECT_LE(burst, 3) << "5 ticks of 6.9 ms after the pause";
    // A clock that goes back is no time passed.
    FrameGate back;
    back.tick(1000.0);
    EXPECT_FALSE(back.tick(10.0));
    EXPECT_FALSE(back.tick(20.0));
    EXPECT_TRUE(back.tick(1000.0 + 1000.0 / 60.0));
}

}  // namespace
}  // namespace byeorisom
