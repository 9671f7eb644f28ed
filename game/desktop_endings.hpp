// The ways a desktop run is ended from outside other than its window's close button: a
// hangup (its terminal closed, the user logged out) and the X display going away. Both
// close the open session as `stopped`, as a window close does.
#pragma once

#include <memory>

#include "game.hpp"

namespace byeorisom {

// Holds hangups for the frame loop. Called first thing in main, before the media layer
// starts any thread, so that every thread inherits the block.
void hold_hangups();

// From now on a hangup is a quit request, handled by the frame loop as the window's close
// button: the session is finished as stopped and the game exits 0. Needs the media layer.
void quit_on_hangup();

// When the connection to the X display of `game`'s window breaks, the game held by `game`
// (if any) finishes its open session as stopped, one line goes to standard error and the
// process ends with status 1. `game` must outlive the display: declare it before the media
// layer. Nothing happens on other video drivers.
void end_on_display_loss(std::unique_ptr<Game>& game);

}  // namespace byeorisom
