# Turns one binary file into a C++ source file that defines
#
#   namespace <NAMESPACE> {
#   extern const unsigned char <SYMBOL>[];      // the file's bytes
#   extern const std::size_t <SYMBOL>_size;     // how many there are
#   }
#
# Run as a build step by byeorisom_embed_file() (cmake/EmbedFile.cmake):
#
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DSYMBOL=<name> -DNAMESPACE=<ns> -P embed_file.cmake
#
# Only CMake is needed, so the same step works for the desktop build and under
# emcmake. The bytes are written as one long string literal of \xNN escapes
# rather than a {0x.., ...} list: for the ~300 KB game font that compiles in a
# fraction of a second instead of several seconds, and generating it takes about
# 0.1 s per 100 KB of input. (MSVC caps string literals at 64 KB; no build of the
# game uses it.)
cmake_minimum_required(VERSION 3.16)

foreach(var INPUT OUTPUT SYMBOL NAMESPACE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "embed_file.cmake: -D${var}=... is required")
  endif()
endforeach()
if(NOT SYMBOL MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
  message(FATAL_ERROR "embed_file.cmake: SYMBOL '${SYMBOL}' is not a C++ identifier")
endif()
if(NOT NAMESPACE MATCHES "^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*$")
  message(FATAL_ERROR "embed_file.cmake: NAMESPACE '${NAMESPACE}' is not a C++ namespace name")
endif()
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} does not exist")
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
set(source "// Generated at build time from ${input_name} by cmake/embed_file.cmake; do not edit.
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
