# The installation: `cmake --install` of this build into temporary prefixes,
# its launcher checked by desktop-file-validate, its icons by their size, the
# handler of the program's links by GIO.
if(VORN_APP)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(NOT DESKTOP_FILE_VALIDATE)
    message(FATAL_ERROR "desktop-file-validate not found: the installation test needs it (Debian package: "
                        "desktop-file-utils; scripts/install-deps installs it), or configure with -DVORN_TESTS=OFF")
  endif()
  find_program(GIO gio)
  if(NOT GIO)
    message(FATAL_ERROR "gio not found: the installation test needs it (Debian package: libglib2.0-bin; "
                        "scripts/install-deps installs it), or configure with -DVORN_TESTS=OFF")
  endif()
  add_test(NAME install_prefix
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-test
                   -DAPP_ICON=${VORN_APP_ICON} -DVALIDATE=${DESKTOP_FILE_VALIDATE}
                   -DGIO=${GIO}
                   -P ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
  # Every `cmake --install` of the build writes the build's install_manifest.txt,
  # and the end-to-end tests install it too.
  set_tests_properties(install_prefix PROPERTIES RESOURCE_LOCK vorn_e2e)
endif()
