#pragma once
// The host publishes its views, map nodes and main window as plug-in data of
// osgDB's registry-wide options; tools look them up when they start and keep
// the pointers raw, never owning them.
#include <osg/ref_ptr>
#include <osgDB/Options>
#include <osgDB/Registry>
#include <string>

class PluginData
{
public:
    // Keys and the types of their values.
    static constexpr const char* View3d = "osgViewer::View";        // osgViewer::View*, the 3D view
    static constexpr const char* View2d = "osgViewer::View2d";      // osgViewer::View*, the 2D view
    static constexpr const char* MapNode3d = "osgEarth::MapNode";   // osgEarth::MapNode*, the 3D map node
    static constexpr const char* MapNode2d = "osgEarth::MapNode2d"; // osgEarth::MapNode*, the 2D map node
    static constexpr const char* MainWindow = "QMainWindow";        // QMainWindow*, the host's main window

    // The value published under key, or null when there are no registry-wide
    // options or nothing under that key.
    template <class T>
    static T* get(const std::string& key)
    {
        osg::ref_ptr<osgDB::Options> options = osgDB::Registry::instance()->getOptions();
        if (!options.valid()) {
            return nullptr;
        }
        return static_cast<T*>(options->getPluginData(key));
    }
};
