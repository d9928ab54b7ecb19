/*
 * Sets the height of vertices inside the boundary and writes changed nodes from the leaves
 * upwards, so that a parent is saved after the files it refers to. Three members carry the news
 * up: _changed says that a vertex moved, _modified that the subtree just visited must be saved or
 * repointed, and _lastWritten names the newest file. The output folder and write options must be
 * set before the traversal, and _modified cleared between tiles.
 */
#include "FlattenVisitor.h"

#include <QDir>
#include <QString>
#include <osg/Geode>
#include <osg/Geometry>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgEarth/GeoMath>

FlattenVisitor::FlattenVisitor(QStringList* fileList, osg::Vec2Array* boundary, double avgHeight)
    : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), _boundary(boundary), _d(static_cast<float>(-avgHeight)),
      _keepImages(true, false, false, false, false, false), _releaseImages(true, true, false, false, false, false),
      _fileList(fileList)
{
}

bool FlattenVisitor::inBoundary(double x, double y) const
{
    if (!_boundary.valid() || _boundary->size() < 3) {
        return false;
    }
    return osgEarth::GeoMath::ringContains(*_boundary, x, y, osgEarth::GeoMath::BOUNDARY_UPPER_RIGHT);
}

bool FlattenVisitor::isSafeFileName(const std::string& name)
{
    const QString n = QString::fromStdString(name);
    // The colon test catches both drive letters and URL schemes. An empty name is refused too.
    if (n.isEmpty() || QDir::isAbsolutePath(n) || n.startsWith('/') || n.startsWith('\\') || n.contains(':')) {
        return false;
    }
    for (const QString& part : n.split(QRegExp("[/\\\\]"))) {
        // Whole path parts are compared, so "a..b" passes while "a/../b" does not.
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string FlattenVisitor::flattenedName(const std::string& fileName)
{
    QString base = QString::fromStdString(fileName);
    // With no separator both searches give -1 and the whole name is kept. "Data/T3.osgb" becomes
    // "T3~.osgb", and "T3~.osgb" maps to itself, so flattening again overwrites the same file.
    base = base.mid(std::max(base.lastIndexOf('/'), base.lastIndexOf('\\')) + 1);
    base = base.left(base.indexOf('.') < 0 ? base.size() : base.indexOf('.'));
    if (!base.endsWith('~')) {
        base += '~';
    }
    return (base + ".osgb").toStdString();
}

void FlattenVisitor::writeOut(osg::Node& node)
{
    const std::string name = flattenedName(node.getName());
    node.accept(_releaseImages);
    const std::string path = _outputDir + "/" + name;
    node.setName(path);
    osgDB::writeNodeFile(node, path, _options.get());
    if (_fileList) {
        _fileList->append(QString::fromStdString(path));
    }
    // The bare name is kept because paged references are resolved against the tile's folder; the
    // file list gets the full path.
    _lastWritten = QString::fromStdString(name);
}

void FlattenVisitor::apply(osg::Geode& geode)
{
    for (unsigned i = 0; i < geode.getNumDrawables(); ++i) {
        osg::Geometry* g = geode.getDrawable(i)->asGeometry();
        auto* v = g ? dynamic_cast<osg::Vec3Array*>(g->getVertexArray()) : nullptr;
        if (!v) {
            continue;
        }
        bool moved = false;
        for (osg::Vec3f& p : *v) {
            // Vertices are tested as stored, with no transform from parent nodes applied, so the
            // boundary must be in the tile's own coordinates.
            if (inBoundary(p.x(), p.y())) {
                // Solves the plane ax + by + cz + d = 0 for z. With a = b = 0, c = 1 and an
                // average height of 12.5, d is -12.5 and z becomes 12.5.
                p.z() = -(_a * p.x() + _b * p.y() + _d) / _c;
                moved = true;
            }
        }
        if (moved) {
            _changed = true;
            v->dirty();
            g->dirtyBound();
            g->dirtyDisplayList();
        }
    }
    // A geode without a name has no file of its own; its change travels up in _changed and is
    // saved with the PagedLOD above it.
    if (_changed && !geode.getName().empty()) {
        writeOut(geode);
        _modified = true;
    }
}

void FlattenVisitor::apply(osg::Group& group)
{
    if (group.getNumChildren() == 0) {
        return;
    }
    bool any = false;
    for (unsigned i = 0; i < group.getNumChildren(); ++i) {
        // Cleared per child so that an earlier sibling's answer is not mistaken for this one's;
        // "any" gathers them.
        _modified = false;
        group.getChild(i)->accept(*this);
        any = any || _modified;
    }
    _modified = any;
    if (any && !group.getName().empty()) {
        writeOut(group);
        _modified = true;
    }
}

void FlattenVisitor::apply(osg::PagedLOD& plod)
{
    // The in-memory children decide alone: if none of their vertices moved, the finer level files
    // are not even read.
    _changed = false;
    for (unsigned i = 0; i < plod.getNumChildren(); ++i) {
        plod.getChild(i)->accept(*this);
    }
    if (!_changed) {
        return;
    }
    for (unsigned i = 0; i < plod.getNumFileNames(); ++i) {
        const std::string& file = plod.getFileName(i);
        if (!isSafeFileName(file)) {
            continue; // the in-memory child's empty name, or a name outside the folder
        }
        _modified = false;
        const std::string path = _outputDir + "/" + file;
        osg::ref_ptr<osg::Node> child = osgDB::readRefNodeFile(
            path, _readOptions.valid() ? _readOptions.get() : osgDB::Registry::instance()->getOptions());
        if (!child.valid()) {
            continue;
        }
        // The name makes the level's root node writable. The root is written after everything
        // below it, so _lastWritten then holds the root's file, which is what the reference must
        // point at.
        child->setName(path);
        child->accept(_keepImages);
        child->accept(*this);
        if (_modified) {
            plod.setFileName(i, _lastWritten.toStdString());
        }
    }
    if (!plod.getName().empty()) {
        // Comes after the loop, so that the saved node already holds the new file names.
        writeOut(plod);
    }
    _modified = true;
}
