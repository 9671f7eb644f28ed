// Reads the key of the frame the game would draw now: its view and the window's size.
#include "frame_key.hpp"

#include "choice_engine.hpp"

namespace byeorisom {

FrameKey frame_key(const ChoiceGame& game) {
    FrameKey key{frame_view(game)};
    if (game.window() != nullptr) {
        SDL_GetWindowSize(game.window(), &key.width, &key.height);
    }
    return key;
}

}  // namespace byeorisom
