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
# The generation runs `cmake -P cmake/embed_file.cmake`, so it needs nothing but
# CMake and works the same under emcmake.

set(_byeorisom_embed_script "${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake")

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
