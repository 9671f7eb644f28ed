// This game: the engine with its own caption, session name and option columns.
#pragma once

#include "choice_engine.hpp"

namespace byeorisom {

class Game : public ChoiceGame {
  public:
    static constexpr std::string_view CAPTION = "벼리솜";
    static constexpr std::string_view SESSION_NAME = GAME_SESSION_NAME;
    static constexpr int OPTION_COLUMNS = 2;

    explicit Game(EngineServices services = {});
};

}  // namespace byeorisom
