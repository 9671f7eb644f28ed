// The settings reach the engine's constructor, so the window title and the session file
// carry this game's values from the start.
#include "game.hpp"

namespace byeorisom {

Game::Game(EngineServices services)
    : ChoiceGame(GameSettings{CAPTION, SESSION_NAME, OPTION_COLUMNS}, std::move(services)) {}

}  // namespace byeorisom
