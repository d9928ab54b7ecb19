# test_plugins reads through the plug-ins that osgDB loads from the build's
# plug-in folder, and also links the plug-ins' classes (their object libraries,
# without the osgDB registration) so cases can make fresh instances and reach
# their inner parts. The loopback HTTP server of the engine tests serves downloads.
target_sources(test_plugins PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/earth/osgEarth/LoopbackHttpServer.cpp)
target_include_directories(test_plugins PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/earth/osgEarth)
target_link_libraries(test_plugins PRIVATE osgdb_ifc_objects osgdb_svg_objects osgdb_vlc_objects Qt5::Network)
# The plug-ins must be built before their tests run.
add_dependencies(test_plugins osgdb_ifc osgdb_svg osgdb_vlc)
