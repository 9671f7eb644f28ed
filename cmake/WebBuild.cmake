# Link settings of the browser build: the page's canvas and the file system the game reads
# its data files from. Its records go to the page's record store (web/records/records.js), not to
# a file system.
target_compile_options(byeorisom PRIVATE -fexceptions)
# The game's own code is compiled for size too: a frame costs far less than the browser's
# 60 a second allow, and every byte is downloaded on a first visit.
target_compile_options(byeorisom PRIVATE -Oz)
target_compile_options(byeorisom_core_web PRIVATE -Oz)
target_compile_options(byeorisom_engine_web PRIVATE -Oz)
# Sized for a phone's first visit: the smaller of emscripten's two allocators is linked,
# text is decoded by the browser's TextDecoder (every browser the page supports has it), and
# no fullscreen or pointer-lock requests wait for a press (the game makes none). The link
# works for size at -Os, not -Oz: at -Oz emscripten links the C library whose memset and
# memcpy move one byte at a time, and the game clears and copies its 5 MB screen with them
# (clearing it alone was a tenth of a slow tablet's start). Both files are no larger gzipped.
target_link_options(byeorisom PRIVATE
  -Os
  -sMALLOC=emmalloc
  -sTEXTDECODER=2
  -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sFILESYSTEM=1)
set_target_properties(byeorisom PROPERTIES SUFFIX ".js")
