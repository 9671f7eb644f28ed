// The engine's edge for input: SDL's events become the flow's actions here and nowhere
// else, and the window system's word that the window needs drawing anew is noted here. What
// an action does in each state is the flow's business (core/game_flow.cpp).
#include <optional>

#include "choice_engine.hpp"
#include "platform_utils.hpp"

namespace byeorisom {

namespace {

std::optional<Action> action_for_key(SDL_Keycode key) {
    const auto arrow = [](ArrowKey way) {
        Action action = action_of(ActionKind::move_focus);
        action.arrow = way;
        return action;
    };
    switch (key) {
        case SDLK_i:
            return action_of(ActionKind::guide);
        case SDLK_ESCAPE:
            return action_of(ActionKind::back);
        case SDLK_LEFT:
            return arrow(ArrowKey::left);
        case SDLK_RIGHT:
            return arrow(ArrowKey::right);
        case SDLK_UP:
            return arrow(ArrowKey::up);
        case SDLK_DOWN:
            return arrow(ArrowKey::down);
        case SDLK_SPACE:
        case SDLK_RETURN:
            return action_of(ActionKind::go_on);
        default:
            return std::nullopt;
    }
}

}  // namespace

bool ChoiceGame::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
            case SDL_QUIT:
                // Events after the close request in this batch are not handled.
                _finish_session("stopped");
                return false;
            case SDL_KEYDOWN:
                keys_seen = true;
                // Each physical press counts once: auto-repeat while held is ignored.
                if (event.key.repeat == 0) {
                    _handle_key(event.key.keysym.sym);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_FINGERDOWN:
                if (event.type == SDL_FINGERDOWN || event.button.button == SDL_BUTTON_LEFT) {
                    // A resize earlier in this batch has already replaced the surface whose
                    // size a finger's position is scaled by.
                    if (const auto pos = get_touch_pos(event, _refresh_screen(), host_page_)) {
                        _pointer_pressed(*pos);
                    }
                }
                break;
            case SDL_WINDOWEVENT:
                _window_event(event.window);
                break;
            case SDL_MOUSEWHEEL: {
                Action scroll = action_of(ActionKind::scroll);
                scroll.wheel_steps = event.wheel.y;
                apply(scroll);
                break;
            }
            default:
                break;
        }
    }
    return true;
}

void ChoiceGame::_handle_key(SDL_Keycode key) {
    if (const auto action = action_for_key(key)) {
        apply(*action);
    }
}

void ChoiceGame::_pointer_pressed(Point pointer_pos) {
    Action press = action_of(ActionKind::go_on, InputSource::pointer);
    press.at = pointer_pos;
    apply(press);
}

}  // namespace byeorisom
