# Checks that no path becomes text, nor text a path, in desktop/src outside
# the UTF-8 pair of core/utf8_path (on Windows both would go through the ANSI
# code page). Flags, on each line outside comments:
#   - .string(), .u8string(), .generic_string(), .generic_u8string() of a path;
#   - a path made from anything but a string literal: fs::path(x),
#     std::filesystem::path{x}, a declaration `path name(x)`;
#   - a path joined with a std::string made on the spot: `/ std::string(x)`.
# A path made from wide text (the Windows wide-character API) is allowed on a
# line marked "// wide text". Joining ASCII literals to a path is allowed.
#   cmake -D SOURCE_DIR=<desktop/src> -P path_text_check.cmake

set(pair "core/utf8_path.cpp")
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(SORT sources)

# The argument after an opening parenthesis or brace is a string literal, a
# constant (upper-case name: the code's ASCII constants), nothing, or the
# parameters of a function declaration.
function(literal_or_nothing rest result)
  string(STRIP "${rest}" rest)
  if(rest MATCHES "^[)}]" OR rest MATCHES "^(L|u8|u|U)?\"" OR rest MATCHES "^([a-z]+::)*[A-Z][A-Z0-9_]*[)}]"
     OR rest MATCHES "^(const )?[A-Za-z_:<>]+[&*]? +[A-Za-z_]")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

set(found "")
foreach(source ${sources})
  if(source STREQUAL pair)
    continue()
  endif()
  # One list element per line: semicolons and brackets are kept out of the
  # list's way first.
  file(READ ${SOURCE_DIR}/${source} text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(wide FALSE)
    if(line MATCHES "// wide text")
      set(wide TRUE)
    endif()
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REGEX REPLACE "^[ ]*\\*.*$" "" code "${code}")  # inside a block comment
    set(why "")
    if(code MATCHES "\\.(generic_)?(u8)?string\\(\\)")
      set(why "a path as text")
    endif()
    # Explicit constructions of a path, and declarations with an argument.
    set(scan "${code}")
    while(NOT why AND scan MATCHES "((filesystem|fs)::path|path[ ]+[A-Za-z_][A-Za-z0-9_]*)[({](.*)$")
      set(rest "${CMAKE_MATCH_3}")
      literal_or_nothing("${rest}" ok)
      if(NOT ok AND NOT wide)
        set(why "a path made from text")
      endif()
      set(scan "${rest}")
    endwhile()
    if(NOT why AND code MATCHES "/[ ]*std::string\\((.*)$")
      literal_or_nothing("${CMAKE_MATCH_1}" ok)
      if(NOT ok)
        set(why "a path joined with text")
      endif()
    endif()
    if(why)
      string(STRIP "${line}" shown)
      string(REPLACE "<semicolon>" ";" shown "${shown}")
      list(APPEND found "${source}:${number}: ${why}: ${shown}")
    endif()
  endforeach()
endforeach()

if(found)
  list(LENGTH found count)
  list(JOIN found "\n  " listed)
  message(FATAL_ERROR "${count} crossings between paths and text outside core/utf8_path "
                      "(use core::path_to_utf8 and core::utf8_to_path):\n  ${listed}")
endif()
message("paths and text cross only through core/utf8_path")
