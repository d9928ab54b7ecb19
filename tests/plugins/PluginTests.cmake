# test_plugins reads through the plug-ins that osgDB loads from the build's
# plug-in folder, and also builds the plug-ins' classes into itself (without
# their osgDB registration) so cases can make fresh instances and reach their
# inner parts. The loopback HTTP server of the engine tests serves downloads.
set(plugin_dirs ${CMAKE_SOURCE_DIR}/plugins/ifc ${CMAKE_SOURCE_DIR}/plugins/svg ${CMAKE_SOURCE_DIR}/plugins/vlc)
set(plugin_class_sources "")
foreach(d IN LISTS plugin_dirs)
    file(GLOB found CONFIGURE_DEPENDS "${d}/*.cpp" "${d}/*.h")
    list(FILTER found EXCLUDE REGEX "PluginRegistration\\.cpp$")
    list(APPEND plugin_class_sources ${found})
endforeach()
target_sources(test_plugins PRIVATE ${plugin_class_sources}
    ${CMAKE_CURRENT_SOURCE_DIR}/earth/osgEarth/LoopbackHttpServer.cpp)
target_include_directories(test_plugins PRIVATE ${plugin_dirs} ${CMAKE_CURRENT_SOURCE_DIR}/earth/osgEarth)
target_link_libraries(test_plugins PRIVATE Quorvia_ifcpp Qt5::Svg Qt5::Network)
if(TARGET PkgConfig::LIBVLC)
    target_link_libraries(test_plugins PRIVATE PkgConfig::LIBVLC)
endif()
# The plug-ins must be built before their tests run.
add_dependencies(test_plugins osgdb_ifc osgdb_svg osgdb_vlc)
