# Link settings of the browser build: the page's canvas and the file system the game reads
# its data files from. Its records go to the page's record store (web/records.js), not to
# a file system.
target_compile_options(byeorisom PRIVATE -fexceptions)
# Sized for a phone's first visit: the optimiser works for size (-Oz), and the smaller of
# emscripten's two allocators is linked.
target_link_options(byeorisom PRIVATE
  -Oz
  -sMALLOC=emmalloc
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sFILESYSTEM=1)
set_target_properties(byeorisom PROPERTIES SUFFIX ".js")
