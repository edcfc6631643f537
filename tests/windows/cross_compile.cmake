# Compiles every translation unit of one layer for Windows, syntax only,
# warnings as errors, and fails listing the units that do not compile.
#   cmake -D UNITS=<layer>-units.cmake -D CXX=<cross compiler>
#         -D SOURCE_ROOT=<dir> -D BINARY_ROOT=<dir>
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

set(failed "")
math(EXPR last "${unit_count} - 1")
foreach(i RANGE ${last})
  set(unit_flags ${flags})
  foreach(definition ${unit_${i}_definitions})
    list(APPEND unit_flags "-D${definition}")
  endforeach()
  execute_process(COMMAND ${CXX} ${unit_flags} -fsyntax-only ${unit_${i}}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message("${output}")
    list(APPEND failed ${unit_${i}})
  endif()
endforeach()

if(failed)
  list(LENGTH failed count)
  list(JOIN failed "\n  " listed)
  message(FATAL_ERROR "${count} of ${unit_count} translation units of ${layer} do not compile for Windows:\n  ${listed}")
endif()
message("${unit_count} translation units of ${layer} compile for Windows")
