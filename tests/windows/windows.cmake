# The Windows side of the program, checked here with Debian's cross toolchain
# (CTest label "windows"):
# - windows.compile.<layer>: every translation unit of the Qt-free layers
#   compiled for Windows against the Win32 headers (-fsyntax-only, -Werror),
#   so that every _WIN32 branch is type-checked;
# - windows.resources.*: the executable's resources compiled with windres and
#   read back.

find_program(VORN_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(VORN_MINGW_CC x86_64-w64-mingw32-gcc-posix)
find_program(VORN_MINGW_WINDRES x86_64-w64-mingw32-windres)
if(NOT VORN_MINGW_CXX OR NOT VORN_MINGW_CC OR NOT VORN_MINGW_WINDRES)
  message(FATAL_ERROR "the Windows cross toolchain is missing (Debian packages g++-mingw-w64-x86-64-posix and "
                      "binutils-mingw-w64-x86-64; scripts/install-deps installs them)")
endif()

set(VORN_WINDOWS_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/windows)

# --- Every translation unit of the Qt-free layers -------------------------

# The third-party libraries these layers link, with the headers they bring:
# "<target>=<a header that locates the folder>:<entries of that folder>".
# Their Debian headers are linked into include folders of their own (one per
# entry): the Linux include folders themselves would bring the Linux C library
# in place of the Windows one. A layer sees the headers of the libraries it
# links and no others. These headers are portable, except OpenSSL's
# configuration.h, which Debian generates for Linux (64-bit long); the SSL and
# ERR declarations do not depend on it, so it serves a syntax check.
set(portable_headers
  "nlohmann_json::nlohmann_json=nlohmann/json.hpp:nlohmann"
  "PkgConfig::IDN2=idn2.h:idn2.h"
  "PkgConfig::BROTLI=brotli/decode.h:brotli"
  "CURL::libcurl=curl/curl.h:curl"
  "PkgConfig::SODIUM=sodium.h:sodium.h,sodium"
  "OpenSSL::SSL=openssl/ssl.h:openssl"
  "OpenSSL::SSL=openssl/configuration.h:openssl"
  "OpenSSL::Crypto=openssl/crypto.h:openssl"
  "OpenSSL::Crypto=openssl/configuration.h:openssl")
set(portable_include ${VORN_WINDOWS_TEST_DIR}/include)

# Links the headers of one library into their include folders and gives
# those folders; nothing for a library that is not in the table above.
function(vorn_portable_header_roots library result)
  set(roots "")
  foreach(entry ${portable_headers})
    string(REGEX MATCH "^([^=]+)=([^:]+):(.+)$" matched "${entry}")
    if(NOT CMAKE_MATCH_1 STREQUAL library)
      continue()
    endif()
    set(probe ${CMAKE_MATCH_2})
    string(REPLACE "," ";" items "${CMAKE_MATCH_3}")
    string(MAKE_C_IDENTIFIER "${library}_${probe}" name)
    set(hints "")
    if(TARGET ${library})  # imported targets are seen only where they are found
      get_target_property(hints ${library} INTERFACE_INCLUDE_DIRECTORIES)
      if(NOT hints)
        set(hints "")
      endif()
    endif()
    find_path(VORN_HEADERS_${name} NAMES ${probe} HINTS ${hints})
    if(NOT VORN_HEADERS_${name})
      message(FATAL_ERROR "${probe} (of ${library}) not found for the Windows compile check")
    endif()
    set(root ${portable_include}/${name})
    file(MAKE_DIRECTORY ${root})
    foreach(item ${items})
      file(CREATE_LINK ${VORN_HEADERS_${name}}/${item} ${root}/${item} SYMBOLIC)
    endforeach()
    list(APPEND roots ${root})
  endforeach()
  set(${result} "${roots}" PARENT_SCOPE)
endfunction()

# The third-party libraries a layer links, directly or through the layers
# below it.
function(vorn_layer_libraries layer result)
  set(found "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(links ${layer} ${property})
    foreach(link ${links})
      if(NOT link OR link MATCHES "^\\$<")
        continue()
      elseif(link MATCHES "^vorn_")
        vorn_layer_libraries(${link} below)
        list(APPEND found ${below})
      else()
        list(APPEND found ${link})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# The build's own -D flags (those of the build type included).
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
separate_arguments(build_flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
set(build_definitions "")
foreach(flag ${build_flags})
  if(flag MATCHES "^-D(.+)$")
    list(APPEND build_definitions "${CMAKE_MATCH_1}")
  endif()
endforeach()

foreach(layer core framework context shell net)
  set(target vorn_${layer})
  get_target_property(type ${target} TYPE)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(sources "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(sources ${target} SOURCES)
  endif()
  # The layer's translation units, each with its own definitions.
  set(units "")
  set(index 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    get_source_file_property(definitions ${source} DIRECTORY ${source_dir} COMPILE_DEFINITIONS)
    if(NOT definitions)
      set(definitions "")
    endif()
    string(APPEND units "set(unit_${index} [==[${source}]==])\nset(unit_${index}_definitions [==[${definitions}]==])\n")
    math(EXPR index "${index} + 1")
  endforeach()
  if(index EQUAL 0)
    continue()  # a layer of headers only: its users' units compile them
  endif()

  vorn_layer_libraries(${target} libraries)
  set(header_roots "")
  set(unmapped "")
  foreach(library ${libraries})
    vorn_portable_header_roots(${library} roots)
    if(roots)
      list(APPEND header_roots ${roots})
    else()
      list(APPEND unmapped ${library})
    endif()
  endforeach()

  set(list_file ${VORN_WINDOWS_TEST_DIR}/${layer}-units.cmake)
  file(GENERATE OUTPUT ${list_file} CONTENT
"# Generated from the target ${target}: its translation units, definitions and include folders.
set(layer ${layer})
set(unit_count ${index})
${units}set(target_definitions [==[$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>]==])
set(build_definitions [==[${build_definitions}]==])
set(windows_definitions [==[${VORN_WINDOWS_DEFINITIONS}]==])
set(include_dirs [==[$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>]==])
set(options [==[-std=c++${CMAKE_CXX_STANDARD};${VORN_WARNINGS};-Werror]==])
set(header_roots [==[${header_roots}]==])
set(unmapped_libraries [==[${unmapped}]==])
")
  add_test(NAME windows.compile.${layer}
           COMMAND ${CMAKE_COMMAND} -D UNITS=${list_file} -D CXX=${VORN_MINGW_CXX}
                   -D SOURCE_ROOT=${PROJECT_SOURCE_DIR} -D BINARY_ROOT=${PROJECT_BINARY_DIR}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/cross_compile.cmake)
  set_tests_properties(windows.compile.${layer} PROPERTIES LABELS windows)
endforeach()

# --- The executable's resources ------------------------------------------

# The resource script exists with the Qt application, whose build makes the
# icon group (desktop/CMakeLists.txt).
if(VORN_WINDOWS_RC)
  set(compiled_resources ${VORN_WINDOWS_TEST_DIR}/vorn-agenda.res)
  add_test(NAME windows.resources.compile
           COMMAND ${VORN_MINGW_WINDRES} --preprocessor=${VORN_MINGW_CC} --preprocessor-arg=-E
                   --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
                   -J rc -O res -i ${VORN_WINDOWS_RC} -o ${compiled_resources})
  set_tests_properties(windows.resources.compile PROPERTIES LABELS windows FIXTURES_SETUP windows_resources)

  add_executable(windows_resources_test windows/resources_test.cpp)
  target_compile_options(windows_resources_test PRIVATE ${VORN_WARNINGS})
  target_compile_definitions(windows_resources_test PRIVATE
    VORN_WINDOWS_RES="${compiled_resources}" VORN_APP_ICON="${VORN_APP_ICON}"
    VORN_WINDOWS_MANIFEST="${VORN_WINDOWS_MANIFEST}")
  target_link_libraries(windows_resources_test PRIVATE vorn_context GTest::gtest_main)
  gtest_discover_tests(windows_resources_test DISCOVERY_TIMEOUT 60 TEST_PREFIX windows.resources.
                       PROPERTIES LABELS windows FIXTURES_REQUIRED windows_resources)
endif()

# --- The Windows branches, run under Wine -----------------------------------

# tests/windows/wine: the Qt-free code with Windows branches and its tests,
# cross-built as one Windows program (a build of its own, with the mingw-w64
# toolchain), run by Wine in a prefix of the build tree whose user profile is
# named "Łukasz é 张". Wine's home folder (where it links the profile's
# Downloads) is in the build tree too. The program runs without a display,
# except the suites that need a window, which run under Xvfb (xvfb-run).
find_program(VORN_WINE wine)
find_program(VORN_WINESERVER wineserver)
if(NOT VORN_WINE OR NOT VORN_WINESERVER)
  message(FATAL_ERROR "wine not found: the Windows tests run under it (Debian packages wine and wine64; "
                      "scripts/install-deps installs them)")
endif()
find_program(VORN_XVFB_RUN xvfb-run)
if(NOT VORN_XVFB_RUN)
  message(FATAL_ERROR "xvfb-run not found: the Windows window tests run under it (Debian packages xvfb and xauth; "
                      "scripts/install-deps installs them)")
endif()

set(wine_header_roots "")
foreach(library nlohmann_json::nlohmann_json PkgConfig::SODIUM)
  vorn_portable_header_roots(${library} roots)
  list(APPEND wine_header_roots ${roots})
endforeach()
list(JOIN wine_header_roots "|" wine_header_roots)
list(JOIN VORN_WARNINGS "|" wine_warnings)
list(JOIN VORN_WINDOWS_DEFINITIONS "|" wine_definitions)

include(ExternalProject)
set(wine_build ${VORN_WINDOWS_TEST_DIR}/wine-build)
ExternalProject_Add(vorn_wine_test
  SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine
  BINARY_DIR ${wine_build}
  LIST_SEPARATOR |
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_SOURCE_DIR}/windows/mingw_toolchain.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DVORN_SOURCE_ROOT=${PROJECT_SOURCE_DIR}
             -DVORN_HEADER_ROOTS=${wine_header_roots}
             -DVORN_WARNINGS=${wine_warnings}
             -DVORN_WINDOWS_DEFINITIONS=${wine_definitions}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${wine_build}/vorn_wine_test.exe ${wine_build}/vorn_wine_marker.exe)

set(wine_prefix ${VORN_WINDOWS_TEST_DIR}/wine-prefix)
set(wine_home ${VORN_WINDOWS_TEST_DIR}/wine-home)
set(wine_environment
  WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  HOME=${wine_home} XDG_CONFIG_HOME=${wine_home}/.config "USER=Łukasz é 张" "LOGNAME=Łukasz é 张")
set(wine_no_display DISPLAY=unset: WAYLAND_DISPLAY=unset:)

add_test(NAME windows.wine.prefix
         COMMAND ${CMAKE_COMMAND} -D WINE=${VORN_WINE} -D WINESERVER=${VORN_WINESERVER}
                 -D PREFIX=${wine_prefix} -D HOME=${wine_home}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_prefix.cmake)
set_tests_properties(windows.wine.prefix PROPERTIES LABELS windows FIXTURES_SETUP wine_prefix TIMEOUT 100
                     ENVIRONMENT "${wine_environment}" ENVIRONMENT_MODIFICATION "${wine_no_display}")

# The two runs share the prefix, and so its Wine server: one at a time.
set(wine_window_suites "WindowFlashOnADisplay.*")
set(wine_run ${CMAKE_COMMAND} -D WINE=${VORN_WINE} -D WINESERVER=${VORN_WINESERVER}
             -D PROGRAM=${wine_build}/vorn_wine_test.exe)
add_test(NAME windows.wine.tests
         COMMAND ${wine_run} -D FILTER=-${wine_window_suites} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_run.cmake)
set_tests_properties(windows.wine.tests PROPERTIES LABELS windows FIXTURES_REQUIRED wine_prefix TIMEOUT 100
                     RESOURCE_LOCK wine_prefix
                     ENVIRONMENT "${wine_environment}" ENVIRONMENT_MODIFICATION "${wine_no_display}")

add_test(NAME windows.wine.window
         COMMAND ${VORN_XVFB_RUN} -a -s "-nolisten tcp"
                 ${wine_run} -D FILTER=${wine_window_suites} -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_run.cmake)
set_tests_properties(windows.wine.window PROPERTIES LABELS windows FIXTURES_REQUIRED wine_prefix TIMEOUT 100
                     RESOURCE_LOCK wine_prefix
                     ENVIRONMENT "${wine_environment}" ENVIRONMENT_MODIFICATION "WAYLAND_DISPLAY=unset:")

# --- Paths and text cross only through core/utf8_path ----------------------

add_test(NAME windows.path_text
         COMMAND ${CMAKE_COMMAND} -D SOURCE_DIR=${PROJECT_SOURCE_DIR}/desktop/src
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/windows/path_text_check.cmake)
set_tests_properties(windows.path_text PROPERTIES LABELS windows)
