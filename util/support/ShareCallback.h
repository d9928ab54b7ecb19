#pragma once
// The host's URI read callback: every read of the same model file shares one
// loaded node. Database pager threads and the GUI thread call it at once; one
// re-entrant lock guards the node and image lists.
#include <OpenThreads/Mutex>
#include <map>
#include <osg/Image>
#include <osg/Node>
#include <osg/ref_ptr>
#include <osgEarth/URI>
#include <string>

class ShareCallback : public osgEarth::URIReadCallback
{
public:
    ShareCallback();

    osgEarth::ReadResult readNode(const std::string& uri, const osgDB::Options* options) override;

    // Releases every node (or image) the list holds.
    void clearNodeList();
    void clearImageList();
    // Unless n is a multiple of 5, releases the nodes that only the list holds;
    // their entries stay with empty handles.
    void prune(int n);

    // The file name as the lists key it: back-slashes become "/", then "//" becomes
    // "/", unless the name holds a server address.
    static std::string normalisedName(const std::string& uri);
    // Whether files of this extension are shared (case ignored).
    static bool isSharedExtension(const std::string& extension);

protected:
    ~ShareCallback() override;

    osg::Node* getNodeByName(const std::string& name);
    osg::Image* getImageByName(const std::string& name);

    std::map<std::string, osg::ref_ptr<osg::Node>> _nodeList;
    std::map<std::string, osg::ref_ptr<osg::Image>> _imageList;
    OpenThreads::Mutex _listMutex;
};
