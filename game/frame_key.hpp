// Everything a frame of the browser build shows, in one comparable value: the frame's view
// (what the screens draw and the page is told) and the window's size. When two frames have
// the same key, the second would draw the same canvas and hand the page the same state, so
// the browser leaves it out.
#pragma once

#include "frame_view.hpp"

namespace byeorisom {

class ChoiceGame;

struct FrameKey {
    FrameView view;
    int width = 0;  // the window's size
    int height = 0;

    friend bool operator==(const FrameKey&, const FrameKey&) = default;
};

// Reads the frame's view from the game, once; the frame is then drawn from `view`.
FrameKey frame_key(const ChoiceGame& game);

}  // namespace byeorisom
