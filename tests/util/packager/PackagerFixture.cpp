#include "PackagerFixture.h"

#include <osgEarth/ImageLayer>
#include <osgEarth/Map>
#include <osgEarth/SpatialReference>

#include <QDesktopServices>

#include <gdal_priv.h>

#include <gtest/gtest.h>
#include <vector>

namespace quorvia_test {

std::string makeWorldGeoTiff(const QString& folder)
{
    GDALAllRegister();
    const std::string path = (folder + "/world.tif").toStdString();
    const int w = 64, h = 32;
    GDALDataset* ds =
        GetGDALDriverManager()->GetDriverByName("GTiff")->Create(path.c_str(), w, h, 3, GDT_Byte, nullptr);
    // Both pixel sides are 5.625 degrees (360 / 64 and 180 / 32), and the origin is the north-west
    // corner.
    double gt[6] = {-180, 360.0 / w, 0, 90, 0, -180.0 / h};
    ds->SetGeoTransform(gt);
    ds->SetProjection(osgEarth::SpatialReference::create("wgs84")->getWKT().c_str());
    std::vector<unsigned char> px(w * h);
    for (int b = 1; b <= 3; ++b) {
        // Red grows with the column up to 63 * 4 = 252 and green with the row up to 31 * 8 = 248,
        // so neither overflows a byte.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[y * w + x] = static_cast<unsigned char>(b == 1 ? x * 4 : (b == 2 ? y * 8 : 128));
        EXPECT_EQ(CE_None, ds->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, w, h, px.data(), w, h, GDT_Byte, 0, 0));
    }
    // Closing flushes the file, so it is complete before the path is handed out.
    GDALClose(ds);
    return path;
}

osg::ref_ptr<osgEarth::MapNode> makeGdalMapNode(const std::string& name, const std::string& path)
{
    osgEarth::Config c;
    c.set("name", name);
    c.set("driver", "gdal");
    c.set("url", path);
    osg::ref_ptr<osgEarth::Map> map = new osgEarth::Map;
    map->addLayer(new osgEarth::ImageLayer(osgEarth::ImageLayerOptions(osgEarth::ConfigOptions(c))));
    return new osgEarth::MapNode(map.get());
}

OpenedFolders::OpenedFolders()
{
    // Qt calls the handler by name, so "open" must match the slot.
    QDesktopServices::setUrlHandler("file", this, "open");
}

OpenedFolders::~OpenedFolders()
{
    // The handler is global to the process and would otherwise point to a destroyed object.
    QDesktopServices::unsetUrlHandler("file");
}

void OpenedFolders::open(const QUrl& url)
{
    urls.append(url);
}

} // namespace quorvia_test
