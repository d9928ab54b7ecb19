/*
 * Reads and writes the XML document that describes a layer of feature tiles: its title, abstract,
 * level range, reference system and extent. The overloads for a URI and a file location wrap those
 * for streams, which do the parsing and formatting.
 */
#include <osgEarthUtil/TFS>

#include <osgEarth/XmlUtils>

#include "DriverUtils.h"

#include <iomanip>
#include <ostream>
#include <sstream>

using namespace osgEarth;
using namespace osgEarth::Util;
using osgEarth::Drivers::DriverUtils;

bool TFSReaderWriter::read(std::istream& in, TFSLayer& layer)
{
    osg::ref_ptr<XmlDocument> doc = XmlDocument::load(in, URIContext(), true);
    if (!doc.valid())
        return false;
    const Config conf = doc->getConfig().child("layer");
    if (conf.empty())
        return false;
    // Filled apart from the caller's object, so a failed read leaves layer unchanged.
    TFSLayer out;
    out.setTitle(conf.value("title"));
    out.setAbstract(conf.value("abstract"));
    // Negative levels become 0 before the cast; -1 would otherwise turn into a huge unsigned
    // number.
    out.setFirstLevel(static_cast<unsigned>(std::max(0, conf.value("firstlevel", 0))));
    out.setMaxLevel(static_cast<unsigned>(std::max(0, conf.value("maxlevel", 0))));
    const Config extent = conf.child("extent");
    const std::string srsText = extent.value("srs");
    // Without a usable reference system the extent is skipped, since its numbers would have no
    // meaning, but the read still succeeds.
    osg::ref_ptr<const SpatialReference> srs = srsText.empty() ? nullptr : SpatialReference::create(srsText);
    out.setSRS(srs.get());
    if (srs.valid()) {
        const GeoExtent e(srs.get(), extent.value("xmin", 0.0), extent.value("ymin", 0.0), extent.value("xmax", 0.0),
                          extent.value("ymax", 0.0));
        if (e.isValid())
            out.setExtent(e);
    }
    layer = out;
    return true;
}

bool TFSReaderWriter::read(const URI& uri, const osgDB::Options* options, TFSLayer& layer)
{
    std::string text;
    if (uri.empty() || DriverUtils::readBytes(uri.full(), options, nullptr, text).isError())
        return false;
    std::istringstream in(text);
    return read(in, layer);
}

void TFSReaderWriter::write(const TFSLayer& layer, std::ostream& out)
{
    const GeoExtent& e = layer.getExtent();
    // The layer's own reference system wins; the one of its extent is the fallback, and with
    // neither the element is written empty.
    const SpatialReference* srs = layer.getSRS() ? layer.getSRS() : e.getSRS();
    // 17 significant digits let a double survive the trip through text unchanged.
    out << std::setprecision(17);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<Layer>\n";
    out << "  <Title>" << XmlDocument::escape(layer.getTitle(), false) << "</Title>\n";
    out << "  <Abstract>" << XmlDocument::escape(layer.getAbstract(), false) << "</Abstract>\n";
    out << "  <FirstLevel>" << layer.getFirstLevel() << "</FirstLevel>\n";
    out << "  <MaxLevel>" << layer.getMaxLevel() << "</MaxLevel>\n";
    out << "  <Extent>\n";
    out << "    <SRS>" << XmlDocument::escape(srs ? srs->getWKT() : std::string(), false) << "</SRS>\n";
    if (e.isValid()) {
        out << "    <XMin>" << e.xMin() << "</XMin>\n";
        out << "    <YMin>" << e.yMin() << "</YMin>\n";
        out << "    <XMax>" << e.xMax() << "</XMax>\n";
        out << "    <YMax>" << e.yMax() << "</YMax>\n";
    }
    out << "  </Extent>\n";
    out << "</Layer>\n";
}

bool TFSReaderWriter::write(const TFSLayer& layer, const std::string& location)
{
    std::ostringstream out;
    write(layer, out);
    return DriverUtils::writeFile(location, out.str());
}
