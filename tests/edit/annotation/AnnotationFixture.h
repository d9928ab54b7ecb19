#pragma once
// The scene dock on a generated document whose "annotations" block the test
// gives; the dock's own annotation panel is reached with its protected
// operations open to the test.
#include "AnnotationProperty.h"
#include "SceneFixture.h"

#include <initializer_list>
#include <osgEarth/Config>
#include <string>
#include <utility>
#include <vector>

// The panel's protected operations, for tests (adds no state).
class AnnoAccess : public AnnotationProperty
{
public:
    using AnnotationProperty::addAnnotationLayer;
    using AnnotationProperty::currentItem;
    using AnnotationProperty::editLayer;
    using AnnotationProperty::getAnnoLayerIndex;
    using AnnotationProperty::getAnnotationHeight;
    using AnnotationProperty::getBillboardCallback;
    using AnnotationProperty::getPointInfo;
    using AnnotationProperty::getPointListInfo;
    using AnnotationProperty::initBasePropertyMaps;
    using AnnotationProperty::layIndex;
    using AnnotationProperty::pendingBillboard;
    using AnnotationProperty::setCurGeometry;
    using AnnotationProperty::setMapLayerPropert;
    using AnnotationProperty::updataAllLayer;
};

class AnnotationFixture : public SceneFixture
{
public:
    using Pairs = std::initializer_list<std::pair<std::string, std::string>>;

    // A place at (lon, lat) with its position in a "position" child.
    static osgEarth::Config place(const std::string& text, double lon = 110, double lat = 30, Pairs extra = {});
    // A feature with a WKT geometry.
    static osgEarth::Config feature(const std::string& name, const std::string& wkt, Pairs extra = {});
    static osgEarth::Config element(const std::string& kind, const std::string& name, Pairs extra = {});
    // A document with one "annotations" block of the elements (none: no block).
    static osgEarth::Config document(const std::vector<osgEarth::Config>& elements);

protected:
    // Builds the scene from the document and binds the dock.
    void open(const osgEarth::Config& doc);
    AnnoAccess* panel() const;
    osgEarth::Config doc3d() const;
    // The names (display names) and status tips of the "markerlist" leaves,
    // workgroup children included, in tree order.
    QStringList treeNames() const;
    QStringList treeTips() const;
    // The leaf whose status tip is index, or null.
    QTreeWidgetItem* leaf(int index) const;
    // Selects element index as the dock does on a click, building its tree.
    void select(int index);
    // The tree property whose option path contains part (for element index).
    class QtVariantProperty* property(const QString& part) const;
    // The display names of the elements of the first block, in order.
    QStringList blockNames(const osgEarth::Config& doc) const;
};
