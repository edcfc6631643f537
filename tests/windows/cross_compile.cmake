# Compiles every translation unit of one layer for Windows, syntax only,
# warnings as errors, and fails listing the units that do not compile.
#   cmake -D UNITS=<layer>-units.cmake -D CXX=<cross compiler>
#         -D SOURCE_ROOT=<dir> -D BINARY_ROOT=<dir> [-D JOBS=<n>]
#         -P cross_compile.cmake

include(${UNITS})

if(unmapped_libraries)
  message(FATAL_ERROR "the ${layer} layer links ${unmapped_libraries}, whose headers the Windows compile check "
                      "does not know: add them to the portable headers of tests/windows/windows.cmake")
endif()

# Only the project's own include folders; third-party headers come from the
# folders of portable headers, as system headers (their warnings are theirs).
set(flags ${options})
foreach(dir ${include_dirs})
  cmake_path(IS_PREFIX SOURCE_ROOT "${dir}" NORMALIZE in_sources)
  cmake_path(IS_PREFIX BINARY_ROOT "${dir}" NORMALIZE in_build)
  if(in_sources OR in_build)
    list(APPEND flags "-I${dir}")
  endif()
endforeach()
list(REMOVE_DUPLICATES flags)
foreach(root ${header_roots})
  list(APPEND flags -isystem ${root})
endforeach()
foreach(definition ${windows_definitions} ${build_definitions} ${target_definitions})
  list(APPEND flags "-D${definition}")
endforeach()

# The units are compiled JOBS at a time (by default as many as the machine
# has cores): execute_process runs its commands
# side by side (a pipeline whose commands read and write nothing), and gives
# each one's status. A failed unit is compiled again alone for its messages.
if(NOT JOBS)
  cmake_host_system_information(RESULT JOBS QUERY NUMBER_OF_LOGICAL_CORES)
endif()
set(failed "")
math(EXPR last "${unit_count} - 1")
set(batch "")
foreach(i RANGE ${last})
  list(APPEND batch ${i})
  list(LENGTH batch size)
  if(size LESS JOBS AND i LESS last)
    continue()
  endif()
  set(commands "")
  foreach(unit ${batch})
    set(unit_flags_${unit} ${flags})
    foreach(definition ${unit_${unit}_definitions})
      list(APPEND unit_flags_${unit} "-D${definition}")
    endforeach()
    list(APPEND commands COMMAND ${CXX} ${unit_flags_${unit}} -fsyntax-only ${unit_${unit}})
  endforeach()
  execute_process(${commands} RESULTS_VARIABLE statuses OUTPUT_QUIET ERROR_QUIET)
  foreach(unit status IN ZIP_LISTS batch statuses)
    if(NOT status EQUAL 0)
      execute_process(COMMAND ${CXX} ${unit_flags_${unit}} -fsyntax-only ${unit_${unit}}
                      OUTPUT_VARIABLE output ERROR_VARIABLE output)
      message("${output}")
      list(APPEND failed ${unit_${unit}})
    endif()
  endforeach()
  set(batch "")
endforeach()

if(failed)
  list(LENGTH failed count)
  list(JOIN failed "\n  " listed)
  message(FATAL_ERROR "${count} of ${unit_count} translation units of ${layer} do not compile for Windows:\n  ${listed}")
endif()
message("${unit_count} translation units of ${layer} compile for Windows")
