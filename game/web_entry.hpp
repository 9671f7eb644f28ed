// The browser entry: the browser's event loop drives one frame per call.
#pragma once

namespace byeorisom {

int run_web();

}  // namespace byeorisom
