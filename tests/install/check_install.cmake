# cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DAPP_ICON=<app-icon.png> -DVALIDATE=<desktop-file-validate>
#       -DGIO=<gio> -P check_install.cmake
# Installs the build into two prefixes, one plain and one whose path holds
# characters that a desktop entry's Exec must quote, and checks what lands;
# then once staged (DESTDIR), which leaves the desktop database alone.

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

# The PNG's signature and IHDR: size x size, 8-bit RGBA.
function(check_png file size)
  if(NOT EXISTS "${file}")
    fail("missing icon ${file}")
  endif()
  file(READ "${file}" head OFFSET 0 LIMIT 26 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_size}" 2 -1 hex_size)
  string(LENGTH "${hex_size}" digits)
  math(EXPR padding "8 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  set(dimension "${zeros}${hex_size}")
  string(TOLOWER "89504e470d0a1a0a0000000d49484452${dimension}${dimension}0806" expected)
  if(NOT head STREQUAL expected)
    fail("${file} is not a ${size}x${size} RGBA PNG image: ${head}")
  endif()
endfunction()

set(cases
  "plain|prefix|Exec=@PREFIX@/bin/vorn-agenda %u"
  "reserved|pré fix (1)|Exec=\"@PREFIX@/bin/vorn-agenda\" %u")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 folder)
  list(GET fields 2 exec_line)
  set(prefix "${WORK_DIR}/${folder}")
  string(REPLACE "@PREFIX@" "${prefix}" exec_line "${exec_line}")
  message(STATUS "${name}: ${prefix}")
  file(REMOVE_RECURSE "${prefix}")

  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    fail("cmake --install failed (${status}):\n${output}")
  endif()

  # The program, executable.
  execute_process(COMMAND test -x "${prefix}/bin/vorn-agenda" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("no executable ${prefix}/bin/vorn-agenda")
  endif()

  # The launcher: visible, naming the installed program, its icon and class.
  set(launcher "${prefix}/share/applications/app.vorn.agenda.desktop")
  if(NOT EXISTS "${launcher}")
    fail("missing launcher ${launcher}")
  endif()
  file(STRINGS "${launcher}" lines ENCODING UTF-8)
  foreach(wanted "[Desktop Entry]" "Type=Application" "Name=VORN Agenda" "${exec_line}" "Icon=app.vorn.agenda"
                 "Categories=Office;Calendar;" "MimeType=x-scheme-handler/vorn-agenda;"
                 "StartupWMClass=app.vorn.agenda")
    list(FIND lines "${wanted}" at)
    if(at EQUAL -1)
      fail("the launcher lacks the line ${wanted}:\n${lines}")
    endif()
  endforeach()
  foreach(line IN LISTS lines)
    if(line MATCHES "^(NoDisplay|Hidden)=")
      fail("the launcher is hidden: ${line}")
    endif()
  endforeach()
  execute_process(COMMAND "${VALIDATE}" "${launcher}" RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    fail("desktop-file-validate refused the launcher (${status}):\n${output}")
  endif()

  # Before any start of the program, GIO names the launcher as the handler
  # of its links, reading this prefix only: neither the user's nor the
  # system's own choices.
  set(home "${WORK_DIR}/home-${name}")
  file(REMOVE_RECURSE "${home}")
  file(MAKE_DIRECTORY "${home}/config")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C.UTF-8 LANGUAGE= "HOME=${home}"
                          "XDG_CONFIG_HOME=${home}/config" "XDG_CONFIG_DIRS=${home}/config"
                          "XDG_DATA_HOME=${prefix}/share" "XDG_DATA_DIRS=${prefix}/share"
                          "${GIO}" mime x-scheme-handler/vorn-agenda
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output MATCHES "^Default application for [^\n]*: app\\.vorn\\.agenda\\.desktop\n")
    fail("GIO names no handler of the program's links (${status}):\n${output}")
  endif()
  file(REMOVE_RECURSE "${home}")

  # The icons; the largest is the program's picture itself.
  foreach(size 32 128 256)
    check_png("${prefix}/share/icons/hicolor/${size}x${size}/apps/app.vorn.agenda.png" ${size})
  endforeach()
  file(SHA256 "${prefix}/share/icons/hicolor/256x256/apps/app.vorn.agenda.png" installed)
  file(SHA256 "${APP_ICON}" original)
  if(NOT installed STREQUAL original)
    fail("the 256 px icon is not the program's picture")
  endif()
  file(REMOVE_RECURSE "${prefix}")
endforeach()

# A staged install writes the launcher under DESTDIR and no desktop
# database: the target system's own is refreshed there.
set(stage "${WORK_DIR}/stage")
set(prefix "/opt/vorn")
file(REMOVE_RECURSE "${stage}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  fail("cmake --install with DESTDIR failed (${status}):\n${output}")
endif()
if(NOT EXISTS "${stage}${prefix}/share/applications/app.vorn.agenda.desktop")
  fail("missing staged launcher under ${stage}")
endif()
file(GLOB_RECURSE caches "${stage}/*mimeinfo.cache")
if(caches)
  fail("a staged install wrote a desktop database: ${caches}")
endif()
file(REMOVE_RECURSE "${stage}")
