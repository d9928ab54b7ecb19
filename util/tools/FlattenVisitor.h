#pragma once
// Presses the vertices of model tiles that lie inside a polygon onto one
// height, follows paged children through their files, and writes every
// changed node beside its source under a name ending in "~.osgb", with the
// paged references pointed at the written files.
#include <QStringList>
#include <osg/Array>
#include <osg/NodeVisitor>
#include <osg/PagedLOD>
#include <osgDB/Options>
#include <osgUtil/Optimizer>

class FlattenVisitor : public osg::NodeVisitor
{
public:
    FlattenVisitor(QStringList* fileList, osg::Vec2Array* boundary, double avgHeight);

    void setOutputDir(const std::string& dir) { _outputDir = dir; }
    void setOptions(osgDB::Options* options) { _options = options; }
    // Options the level files are read with (the registry's when none).
    void setReadOptions(osgDB::Options* options) { _readOptions = options; }
    bool modified() const { return _modified; }
    void setModified(bool on) { _modified = on; }

    void apply(osg::Geode& geode) override;
    void apply(osg::Group& group) override;
    void apply(osg::PagedLOD& plod) override;

    // Even-odd test of (x, y) against the boundary (none below 3 points); of
    // its edges the top and right ones count as inside
    // (GeoMath::BOUNDARY_UPPER_RIGHT).
    bool inBoundary(double x, double y) const;
    // Whether a tile's file name stays inside its folder (no absolute path,
    // no "..", no URL).
    static bool isSafeFileName(const std::string& name);
    // The written name of a source file: its name before the first "." and
    // "~.osgb" (a name already ending in "~" keeps it single).
    static std::string flattenedName(const std::string& fileName);

private:
    void writeOut(osg::Node& node);

    osg::ref_ptr<osg::Vec2Array> _boundary;
    bool _modified = false;
    bool _changed = false;
    std::string _outputDir;
    QString _lastWritten;
    float _a = 0, _b = 0, _c = 1, _d;
    osgUtil::Optimizer::TextureVisitor _keepImages;
    osgUtil::Optimizer::TextureVisitor _releaseImages;
    osg::ref_ptr<osgDB::Options> _options;
    osg::ref_ptr<osgDB::Options> _readOptions;
    QStringList* _fileList;
};
