/*
 * Builds small annotation documents, loads them into the scene dock, and reads the outcome back
 * from the tree and the property panel. The builders nest: place() and feature() start from
 * element(), and document() wraps the results in one block. open() has to run before anything that
 * goes through the dock or the map node. The index kept in a leaf's status tip ties the tree to
 * the panel's element numbers, and leaf() and select() depend on it.
 */
#include "AnnotationFixture.h"

#include "qtvariantproperty.h"

#include <osgEarth/MapNode>

using osgEarth::Config;

Config AnnotationFixture::element(const std::string& kind, const std::string& name, Pairs extra)
{
    Config out(kind);
    // Places and labels carry their display name under "text", the other kinds under "name".
    // blockNames() makes the same choice, so the two must change together.
    out.add(kind == "place" || kind == "label" ? "text" : "name", name);
    for (const auto& p : extra) {
        out.add(p.first, p.second);
    }
    return out;
}

Config AnnotationFixture::place(const std::string& text, double lon, double lat, Pairs extra)
{
    Config out = element("place", text, extra);
    Config position("position");
    // std::to_string writes six decimals, so 110.5 is stored as "110.500000" and finer digits are
    // lost.
    position.add("long", std::to_string(lon));
    position.add("lat", std::to_string(lat));
    position.add("alt", "0");
    out.add(position);
    return out;
}

Config AnnotationFixture::feature(const std::string& name, const std::string& wkt, Pairs extra)
{
    Config out = element("feature", name, extra);
    out.add("srs", "wgs84");
    out.add("geometry", wkt);
    return out;
}

Config AnnotationFixture::document(const std::vector<Config>& elements)
{
    Config doc("map");
    if (!elements.empty()) {
        Config block("annotations");
        for (const Config& e : elements) {
            block.add(e);
        }
        doc.add(block);
    }
    return doc;
}

void AnnotationFixture::open(const Config& doc)
{
    makeScene({}, doc);
    m_app._map->setDocumentConfig(doc);
    bind();
}

AnnoAccess* AnnotationFixture::panel() const
{
    return static_cast<AnnoAccess*>(m_dock->getAnnotationProperty());
}

Config AnnotationFixture::doc3d() const
{
    return m_app._mapNode->getDocumentConfig();
}

namespace {
// Goes depth first, so workgroup children appear in tree order. Both lists grow together, and a
// null item adds nothing.
void collect(const QTreeWidgetItem* item, QStringList& names, QStringList& tips)
{
    for (int i = 0; item && i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        if (child->whatsThis(0) == QLatin1String("marker")) {
            names << child->toolTip(0);
            tips << child->statusTip(0);
        } else {
            collect(child, names, tips);
        }
    }
}
} // namespace

QStringList AnnotationFixture::treeNames() const
{
    QStringList names, tips;
    collect(m_dock->getTypeItem(SceneAnnotation), names, tips);
    return names;
}

QStringList AnnotationFixture::treeTips() const
{
    QStringList names, tips;
    collect(m_dock->getTypeItem(SceneAnnotation), names, tips);
    return tips;
}

QTreeWidgetItem* AnnotationFixture::leaf(int index) const
{
    // Visits the last pushed item first, so the search does not follow tree order. That makes no
    // difference while each index occurs on one leaf.
    std::vector<QTreeWidgetItem*> stack{m_dock->getTypeItem(SceneAnnotation)};
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        for (int i = 0; item && i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            if (child->whatsThis(0) == QLatin1String("marker") && child->statusTip(0) == QString::number(index)) {
                return child;
            }
            stack.push_back(child);
        }
    }
    return nullptr;
}

void AnnotationFixture::select(int index)
{
    panel()->mousePressItem(index, Qt::LeftButton, leaf(index));
    // The leaf is looked up again, so a pointer from before the press is not reused if the press
    // changed the tree.
    panel()->mouseReleaseItem(leaf(index));
}

QtVariantProperty* AnnotationFixture::property(const QString& part) const
{
    const QMap<QString, QtVariantProperty*> items = panel()->getQtVariantPropertys();
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // Any key that contains the part matches, and the first in the map's key order wins. The
        // part should therefore include the element index, as "+rotation_angle@0" does.
        if (it.key().contains(part)) {
            return it.value();
        }
    }
    return nullptr;
}

QStringList AnnotationFixture::blockNames(const Config& doc) const
{
    QStringList out;
    for (const Config& c : doc.child("annotations").children()) {
        const std::string key = c.key() == "place" || c.key() == "label" ? "text" : "name";
        // Gives entries such as "place:p0".
        out << QString::fromStdString(c.key() + ":" + c.value(key));
    }
    return out;
}
