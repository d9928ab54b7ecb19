#include "OtherLayersProperty.h"

OtherLayersProperty::OtherLayersProperty(QWidget* parent) : BaseLayersProperty(parent) {}

void OtherLayersProperty::readAllLayer()
{
    if (!mapNode3d.valid()) {
        return;
    }
    readDocumentEntries(graticules(mapNode3d->getDocumentConfig()));
}

osgEarth::ConfigSet OtherLayersProperty::graticules(const osgEarth::Config& doc)
{
    osgEarth::ConfigSet out;
    for (const osgEarth::Config& child : doc.children()) {
        const std::string& key = child.key();
        if (key == "geodetic_graticule" || key == "utm_graticule" || key == "mgrs_graticule" ||
            key == "gars_graticule") {
            out.push_back(child);
        }
    }
    return out;
}
