# byeorisom_embed_file(OUTPUT_CPP <file.cpp> INPUT <file> SYMBOL <name> NAMESPACE <ns>)
#
# Compiles a binary file (the built-in font) into the program. Adds a build
# step that writes OUTPUT_CPP, defining
#
#   namespace <ns> {
#   extern const unsigned char <name>[];    // the bytes of INPUT
#   extern const std::size_t <name>_size;   // their count (no trailing zero)
#   }
#
# and reruns whenever INPUT (or the generator) changes. Nothing generated is
# kept in the repository. List OUTPUT_CPP among the sources of a target defined
# in the same CMakeLists.txt that calls this function; code that uses the bytes
# declares the two names itself (see game/builtin_font.cpp).
#
#   OUTPUT_CPP  where to write the .cpp; a relative path is taken from
#               CMAKE_CURRENT_BINARY_DIR
#   INPUT       the file to embed; a relative path is taken from
#               CMAKE_CURRENT_SOURCE_DIR
#   SYMBOL      the array's name, a C++ identifier
#   NAMESPACE   the namespace to put it in, e.g. byeorisom or byeorisom::assets
#
# The generation runs this same file as a script (`cmake -DINPUT=<file>
# -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DNAMESPACE=<ns> -P cmake/EmbedFile.cmake`),
# so it needs nothing but CMake and works the same under emcmake. The bytes are
# written as one long string literal of \xNN escapes rather than a {0x.., ...}
# list: for the ~300 KB game font that compiles in a fraction of a second
# instead of several seconds, and generating it takes about 0.1 s per 100 KB of
# input. (MSVC caps string literals at 64 KB; no build of the game uses it.)

# ---- run as a script: write the source file ----
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(var INPUT OUTPUT SYMBOL NAMESPACE)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
      message(FATAL_ERROR "EmbedFile.cmake: -D${var}=... is required")
    endif()
  endforeach()
  if(NOT SYMBOL MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "EmbedFile.cmake: SYMBOL '${SYMBOL}' is not a C++ identifier")
  endif()
  if(NOT NAMESPACE MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
    message(FATAL_ERROR "EmbedFile.cmake: NAMESPACE '${NAMESPACE}' is not a C++ namespace name")
  endif()
  if(NOT EXISTS "${INPUT}")
    message(FATAL_ERROR "EmbedFile.cmake: ${INPUT} does not exist")
  endif()

  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")

  # 32 bytes (64 hex digits) per source line, then every byte pair becomes \xNN.
  # Every byte is escaped, so no digit that follows can be taken into an escape.
  string(REPEAT "[0-9a-f]" 64 line_pattern)
  string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" body "${hex}")
  string(REPLACE "\n" "\"\n\"" body "${body}")

  get_filename_component(input_name "${INPUT}" NAME)
  set(source "// Generated at build time from ${input_name} by cmake/EmbedFile.cmake; do not edit.
#include <cstddef>

// The whole file is one string literal, longer than the 64 KB the standard
// promises; GCC and Clang take it, so silence the -Wpedantic note about it.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored \"-Woverlength-strings\"
#endif

namespace ${NAMESPACE} {

extern const unsigned char ${SYMBOL}[];
extern const std::size_t ${SYMBOL}_size;

// One extra element for the literal's terminating zero; ${SYMBOL}_size leaves it out.
const unsigned char ${SYMBOL}[${size} + 1] =
\"${body}\";

const std::size_t ${SYMBOL}_size = ${size};

}  // namespace ${NAMESPACE}
")

  # Write next to the target and rename, so a build that is stopped half way, or
  # two targets generating the same file at once, never leave a truncated file.
  string(RANDOM LENGTH 12 tmp_suffix)
  set(tmp "${OUTPUT}.${tmp_suffix}.tmp")
  file(WRITE "${tmp}" "${source}")
  file(RENAME "${tmp}" "${OUTPUT}")
  return()
endif()

# ---- included: the function that adds the build step ----
set(_byeorisom_embed_script "${CMAKE_CURRENT_LIST_FILE}")

function(byeorisom_embed_file)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT_CPP;INPUT;SYMBOL;NAMESPACE" "")
  foreach(required OUTPUT_CPP INPUT SYMBOL NAMESPACE)
    if(NOT arg_${required})
      message(FATAL_ERROR "byeorisom_embed_file: ${required} is required")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "byeorisom_embed_file: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()

  get_filename_component(input "${arg_INPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${arg_OUTPUT_CPP}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT EXISTS "${input}")
    message(FATAL_ERROR "byeorisom_embed_file: ${input} does not exist")
  endif()
  get_filename_component(input_name "${input}" NAME)

  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}"
            "-DINPUT=${input}"
            "-DOUTPUT=${output}"
            "-DSYMBOL=${arg_SYMBOL}"
            "-DNAMESPACE=${arg_NAMESPACE}"
            -P "${_byeorisom_embed_script}"
    DEPENDS "${input}" "${_byeorisom_embed_script}"
    COMMENT "Embedding ${input_name} as ${arg_NAMESPACE}::${arg_SYMBOL}"
    VERBATIM)
endfunction()
