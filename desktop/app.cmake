# The Qt backend of the framework layer and the application executable.

find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets WebEngineWidgets WebChannel Network DBus)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

file(GLOB VORN_QT_SOURCES CONFIGURE_DEPENDS src/framework/qt/*.cpp src/framework/qt/*.h)
add_library(vorn_qt STATIC ${VORN_QT_SOURCES})
vorn_target_defaults(vorn_qt)
set_target_properties(vorn_qt PROPERTIES AUTOMOC ON)
target_link_libraries(vorn_qt PUBLIC vorn_shell
  Qt6::Widgets Qt6::WebEngineWidgets Qt6::WebChannel Qt6::Network Qt6::DBus PkgConfig::XCB)

file(GLOB VORN_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
add_executable(vorn-agenda src/main.cpp ${VORN_APP_SOURCES})
target_compile_options(vorn-agenda PRIVATE ${VORN_WARNINGS})
target_link_libraries(vorn-agenda PRIVATE vorn_qt vorn_shell PkgConfig::BROTLI PkgConfig::SODIUM)
