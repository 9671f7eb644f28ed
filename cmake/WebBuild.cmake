# Link settings of the browser build: the page's canvas, the session folder kept in the
# browser's storage (IndexedDB), and the file system handed to the host page so it can
# offer the session records for download.
target_compile_options(byeorisom PRIVATE -fexceptions)
target_link_options(byeorisom PRIVATE
  -fexceptions
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sFILESYSTEM=1)
set_target_properties(byeorisom PROPERTIES SUFFIX ".js")
