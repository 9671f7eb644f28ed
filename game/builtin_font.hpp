#pragma once

#include <span>

namespace byeorisom {

// The game's own Korean font (a subset of Noto Sans CJK KR Bold), compiled into
// the executable so text renders even where no Korean font is installed and no
// font file can be read, as in the browser. Open it with
// SDL_RWFromConstMem(bytes.data(), int(bytes.size())); the bytes live for the
// whole run, so the font may keep pointing at them.
//
// It holds printable ASCII, the middle dot, the Hangul compatibility jamo, the
// 2,350 everyday Hangul syllables and every other character found in the game's
// sources when it was made; scripts/make_builtin_font.sh rebuilds it.
std::span<const unsigned char> builtin_font_bytes();

}  // namespace byeorisom
