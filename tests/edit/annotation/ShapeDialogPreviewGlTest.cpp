// The drawing dialog's preview drawn for real (Xvfb, Mesa): a building
// style names its wall and roof pictures relative to the map document, and
// the preview reads them there, as the saved annotation does, wherever the
// program was started.
#include "../../earth/OffscreenViewer.h"
#include "ShapeFixture.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <osgEarth/GeoData>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>

using osgEarth::Config;

namespace {

const int W = 200, H = 150;

osg::Vec3d ecef(double lon, double lat, double height)
{
    osg::Vec3d w;
    osgEarth::GeoPoint(osgEarth::SpatialReference::create("wgs84"), lon, lat, height).toWorld(w);
    return w;
}

// A picture of one colour at a path below folder.
bool writePicture(const QString& folder, const QString& name, const QColor& colour)
{
    const QString path = folder + "/" + name;
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "JPG", 100);
}

class ShapeDialogPreviewGl : public ShapeFixture
{
};

} // namespace

TEST_F(ShapeDialogPreviewGl, ABuildingPreviewShowsItsWallPictureNamedRelativeToTheDocument)
{
    // The document's folder holds the pictures of the "build_5" style: red
    // walls, a green roof. The working folder holds neither.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(writePicture(folder.path(), "models/resources/textures_us/commercial/45storyglassmodern.jpg", Qt::red));
    ASSERT_TRUE(writePicture(folder.path(), "models/resources/textures_us/rooftop/tiled/roof_tiled3.jpg", Qt::green));
    ASSERT_FALSE(QFileInfo::exists("models/resources/textures_us/commercial/45storyglassmodern.jpg"));
    Config doc = document({});
    doc.setReferrer(folder.filePath("map.earth").toStdString());
    openScene(doc);

    gl_test::OffscreenViewer view(m_app._mapNode.get(), W, H, 1.0, 1.0e8, true);
    if (!view.ok) {
        GTEST_SKIP() << "no OpenGL context";
    }

    // A block 186 m high on a square of 0.01 degrees about (110, 30), drawn
    // and left open, so what shows is the preview.
    ShapeDialog* d = draw("polygon_area");
    d->setBuildingStyle(11);
    ASSERT_TRUE(d->getStyleText(d->getShapeIndex()).contains("extrusion-height:186;"));
    for (const auto& corner : {std::make_pair(109.995, 29.995), std::make_pair(110.005, 29.995),
                               std::make_pair(110.005, 30.005), std::make_pair(109.995, 30.005)}) {
        d->mapMouseClick(geo(corner.first, corner.second), true, false);
    }
    ASSERT_EQ(d->getDrawnPoints().size(), 4u);
    ASSERT_TRUE(d->isOpenShape());
    ASSERT_NE(d->getPreviewNode(), nullptr);
    ASSERT_EQ(count(), 0);

    // Standing 500 m south of the south wall at half its height, looking
    // north at it.
    const osg::Vec3d wall = ecef(110.0, 29.995, 93.0);
    const osg::Vec3d eye = ecef(110.0, 29.995 - 500.0 / 111000.0, 93.0);
    osg::Vec3d up = eye;
    up.normalize();
    view.lookAt(eye, wall, up);
    view.settle();
    const osg::Vec3 c = view.rgb(W / 2, H / 2);
    const QColor seen = QColor::fromRgbF(c.x(), c.y(), c.z());
    EXPECT_TRUE(c.x() > 0.25f && c.x() > 2.0f * c.y() && c.x() > 2.0f * c.z())
        << "the wall is not drawn with its red picture: " << seen.name().toStdString();
    d->deleteShape();
}
