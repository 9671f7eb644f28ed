// The screens that do not depend on the question: the menu, the top bar, the answer
// toast, the two completion overlays and the game guide. In the browser build a sink
// takes these six operations instead, and the page shows them.
#pragma once

#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "constants.hpp"
#include "language.hpp"
#include "media.hpp"

namespace byeorisom {

// Receives the renderer's screen-level operations instead of the canvas.
class ScreenSink {
  public:
    virtual ~ScreenSink() = default;
    virtual void menu() = 0;
    virtual void top_bar(const std::vector<std::string>& left_lines, const std::string& center_line,
                         const std::vector<std::string>& right_lines) = 0;
    virtual void feedback(const std::string& text, Color color) = 0;
    virtual void level_complete(const std::vector<std::string>& summary_lines,
                                bool is_last_level) = 0;
    virtual void game_complete(const std::vector<std::string>& summary_lines) = 0;
    virtual void license(int scroll_offset) = 0;
};

class UIRenderer {
  public:
    UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager);

    SDL_Surface* screen;  // the window surface of the frame being drawn
    const LanguageManager& lang;
    FontPtr font_large;
    FontPtr font_medium;
    FontPtr font_small;

    void draw_menu();
    void draw_top_bar(const std::vector<std::string>& left_lines,
                      const std::string& center_line = "",
                      const std::vector<std::string>& right_lines = {});
    void draw_feedback(const std::string& text, Color color);
    void draw_level_complete(const std::vector<std::string>& summary_lines, bool is_last_level);
    void draw_game_complete(const std::vector<std::string>& summary_lines);
    void draw_license(int scroll_offset = 0);

    // From now on the six operations go to `sink` and nothing of them is drawn.
    void redirect_to(ScreenSink* sink) { sink_ = sink; }
    // Whether the six operations go to a sink instead of the screen.
    bool redirected() const { return sink_ != nullptr; }

  private:
    void draw_text_centered(TTF_Font* font, std::string_view text, Color color, Point center);
    ScreenSink* sink_ = nullptr;
};

}  // namespace byeorisom
