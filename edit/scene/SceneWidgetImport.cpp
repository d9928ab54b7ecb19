// Layer import by file type: the suffix of a picked file decides whether it
// becomes an oblique-photography model, a KML annotation node with its
// on-screen list, an image, elevation or vector layer.
#include "SceneWidget.h"

#include "AddNodeDlg.h"
#include "AnnoGraphControlFactory.h"
#include "EditLog.h"
#include "ElevationLayersProperty.h"
#include "FeatureNodeStruct.h"
#include "ImageLayersProperty.h"
#include "KmlImport.h"
#include "ModelLayersProperty.h"
#include "SimpleLayersProperty.h"
#include "SysTextCode.h"
#include "ZRStringUtil.h"
#include "osgApp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextStream>
#include <QTreeWidgetItem>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Options>
#include <osgEarth/MapNode>
#include <osgEarth/SpatialReference>
#include <osgEarth/StringUtils>
#include <osgEarth/URI>
#include <osgEarth/XmlUtils>
#include <osgEarthDrivers/kml/KMLOptions>
#include <osgEarthSymbology/IconSymbol>
#include <osgEarthSymbology/TextSymbol>
#include <sstream>

using osgEarth::Util::Controls::ControlCanvas;

// Matches without regard to letter case (the false argument), so "DEM.TIF" passes for ".tif".
// Callers therefore list each suffix in one case only.
bool SceneWidget::endsWithFormat(const std::string& path, const std::string& suffix)
{
    return osgEarth::endsWith(path, suffix, false);
}

// An empty list matches nothing. Suffixes are compared with the end of the whole path, so the
// leading dot matters: "a.geojson" does not end in ".json".
bool SceneWidget::endsWithFormat(const std::string& path, const std::vector<std::string>& suffixes)
{
    for (const std::string& suffix : suffixes) {
        if (endsWithFormat(path, suffix)) {
            return true;
        }
    }
    return false;
}

// Tells a tile map description from any other XML by its content, since both share the ".xml"
// suffix. A file that is absent, unreadable or not parseable counts as no tile map.
bool SceneWidget::isTms(std::string path)
{
    path = osgDB::getSysTextCode(path);
    if (!osgDB::fileExists(path)) {
        return false;
    }
    osgEarth::ReadResult text = osgEarth::URI(path).readString();
    if (!text.succeeded()) {
        return false;
    }
    std::istringstream in(text.getString());
    // Element names lower-cased: "TileMap" in any letter case.
    osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in, osgEarth::URIContext(), true);
    return doc.valid() && doc->getSubElement("tilemap") != nullptr;
}

// Builds the positional list that importLayer hands to a panel: name, driver, path, "map_2d_3d"
// and an empty last entry. The order must stay as it is, because nothing labels the entries.
std::vector<std::string> SceneWidget::importValues(const char* categoryName, QTreeWidgetItem* categoryItem,
                                                   const std::string& driver, const std::string& path)
{
    // The number of children already under the category is appended to the name: with three image
    // layers present, the next becomes the translated "imagelayers" followed by 3. A category
    // without a tree item counts as 0.
    const QString name = tr(categoryName) + QString::number(categoryItem ? categoryItem->childCount() : 0);
    return {name.toUtf8().toStdString(), driver, path, "map_2d_3d", ""};
}

// Passes the values to the panel of the category. The code is -1 for image and elevation layers
// and the shape type for vector layers. A panel that does not exist, or another category, makes
// this a no-op.
void SceneWidget::importLayer(int category, std::vector<std::string> values, int code)
{
    switch (category) {
    case SceneImage:
        if (imageProperty) {
            imageProperty->addImageLayer(values, code);
        }
        break;
    case SceneElevation:
        if (elevationProperty) {
            elevationProperty->addElevationLayer(values, code);
        }
        break;
    case SceneVector:
        if (modelProperty) {
            modelProperty->addModelLayer(values, code);
        }
        break;
    default:
        break;
    }
}

// Expects the folder name, the file path and a position text, in that order, as
// addObliquePhotographToScene assembles them. The double-click handler is then called with no
// item, straight after the add, and is given both views.
void SceneWidget::importProject(QStringList project)
{
    if (simpleProperty) {
        simpleProperty->addSimpleLayer(project);
        simpleProperty->mouseDoubleClickItem(nullptr, view3D, view2D);
    }
}

void SceneWidget::addNewLayer(std::string path)
{
    path = osgDB::getSysTextCode(path);
    // The suffix test comes first, so other files are never opened as a project. A false result is
    // no error here: an ".xml" that holds no model metadata goes on to the tile map test further
    // down.
    if (endsWithFormat(path, std::vector<std::string>{".xml", ".desc", ".json"}) && addObliquePhotographToScene(path)) {
        return;
    }
    if (endsWithFormat(path, std::vector<std::string>{".kml", ".kmz"})) {
        importKml(path);
    }

    bool image = false;
    bool elevation = false;
    bool vector = false;
    std::string imageDriver = "gdal";
    // -1 means that no usable shape type was found. It is also the value that keeps a file from
    // becoming a vector layer.
    int shapeType = -1;

    // These suffixes can hold pictures or heights, so the file itself has to be classified: 1
    // selects the image layer, 2 the elevation layer, and another result neither. They are left
    // out of the raster list below, which would overwrite the image flag.
    if (endsWithFormat(path, std::vector<std::string>{".tif", ".img", ".jp2"})) {
        const int kind = AddNodeDlg::isElevationFile(path);
        image = kind == 1;
        elevation = kind == 2;
    }
    std::vector<std::string> rasters{".bmp", ".raw", ".kap", ".png", ".kmz",     ".jpg", ".pdf", ".ecw",
                                     ".gif", ".bil", ".ntf", ".rst", ".mbtiles", ".db",  ".xml"};
    // Adds GN1 to GN8 and GNA to GNH. They carry no dot, unlike the other entries.
    for (const char* tail : {"1", "2", "3", "4", "5", "6", "7", "8", "A", "B", "C", "D", "E", "F", "G", "H"}) {
        rasters.push_back(std::string("GN") + tail);
    }
    if (endsWithFormat(path, rasters)) {
        if (endsWithFormat(path, ".mbtiles") || endsWithFormat(path, ".db")) {
            imageDriver = "mbtiles";
            image = true;
        } else if (endsWithFormat(path, ".xml")) {
            imageDriver = "tms";
            // An ".xml" gets here only after the oblique-photography import has declined it, so a
            // failure now means that neither reading fits and the user is told.
            image = isTms(path);
            if (!image) {
                QMessageBox::warning(this, ZRStringUtil::getMainTranslate("Warning"),
                                     ZRStringUtil::getMainTranslate("The XML file format is incorrect!"),
                                     QMessageBox::Ok);
            }
        } else {
            imageDriver = "gdal";
            image = AddNodeDlg::isValidFormat(this, path, "gdal");
        }
    }
    if (endsWithFormat(path, std::vector<std::string>{".dem", ".dt0", ".dt1", ".dt2", ".hgt"})) {
        elevation = AddNodeDlg::isValidFormat(this, path, "gdal");
    }
    if (endsWithFormat(path, std::vector<std::string>{".shp", ".GeoJSON", ".geojson"})) {
        // The shape type found here does two jobs: it decides whether a layer is made and travels
        // on to the vector panel as the code.
        shapeType = AddNodeDlg::getShapeType(this, path, SceneVector);
        vector = shapeType != -1;
    }

    if (image) {
        importLayer(SceneImage, importValues("imagelayers", itemImage, imageDriver, path), -1);
    }
    if (elevation) {
        importLayer(SceneElevation, importValues("elevationlayers", itemElevation, "gdal", path), -1);
    }
    if (vector) {
        importLayer(SceneVector, importValues("vectorlayers", itemModel, "ogr", path), shapeType);
    }
}

namespace {

// The position text of an "SRS" that names latitude and longitude directly
// ("ENU:lat,lon[,alt]"); empty when it gives fewer than two numbers.
QString enuPosition(QString srs)
{
    // Spaces go first, so that the result holds exactly two, the separators between its three
    // numbers.
    srs.remove(' ');
    srs.remove("ENU:");
    const QStringList parts = srs.split(',');
    bool latOk = false;
    bool lonOk = false;
    if (parts.size() < 2) {
        return QString();
    }
    parts.at(0).toDouble(&latOk);
    parts.at(1).toDouble(&lonOk);
    if (!latOk || !lonOk) {
        return QString();
    }
    // The order is swapped from latitude first to longitude first, and a missing or negative
    // altitude becomes 120. "ENU:30.5, 114.3" gives "114.3 30.5 120", while "ENU:30.5,114.3,35"
    // gives "114.3 30.5 35".
    if (parts.size() <= 2 || parts.at(2).toFloat() < 0) {
        return parts.at(1) + " " + parts.at(0) + " 120";
    }
    return parts.at(1) + " " + parts.at(0) + " " + parts.at(2);
}

} // namespace

// Returns true only once the project has been handed to importProject. Each refusal happens before
// that call, so the caller can try another reading of the file without a half-made project in the
// tree.
bool SceneWidget::addObliquePhotographToScene(std::string path)
{
    if (!osgDB::fileExists(path)) {
        return false;
    }
    const QString qpath = QString::fromUtf8(path.c_str());
    QString folder = qpath;
    folder.replace('\\', '/');
    QStringList folderParts = folder.split('/');
    folderParts.removeLast();
    // The project is named after the folder that holds the file: "D:/data/city/metadata.xml" gives
    // "city". A bare file name has no folder and gives an empty name. The position is appended by
    // whichever branch below fits the suffix.
    QStringList project{folderParts.isEmpty() ? QString() : folderParts.last(), qpath};

    if (endsWithFormat(path, ".json")) {
        QFile file(qpath);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcEdit) << "could't open projects json";
            return false;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            qCWarning(lcEdit) << "json error!";
            return false;
        }
        const QJsonObject root = doc.object().value("root").toObject();
        const QJsonArray transform = root.value("transform").toArray();
        // Without a transform there is no position; the project is refused.
        if (!root.contains("transform") || transform.size() != 16 || !app || !app->_mapNode.valid()) {
            qCWarning(lcEdit) << "json is no ObliquePhotograph!";
            return false;
        }
        for (const QJsonValue& v : transform) {
            if (!v.isDouble()) {
                qCWarning(lcEdit) << "json is no ObliquePhotograph!";
                return false;
            }
        }
        osgEarth::GeoPoint point;
        // In a 4x4 matrix stored column by column, elements 12, 13 and 14 are the translation,
        // here the model's place in world coordinates. fromWorld turns it into map coordinates.
        // Only x and y are kept; the height is written as a fixed 20.
        point.fromWorld(app->_mapNode->getMapSRS(), osg::Vec3d(transform.at(12).toDouble(), transform.at(13).toDouble(),
                                                               transform.at(14).toDouble()));
        project << QString::asprintf("%0.8lf %0.8lf 20", point.x(), point.y());
    } else if (endsWithFormat(path, ".desc")) {
        QFile file(qpath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return false;
        }
        QTextStream in(&file);
        QString position;
        while (!in.atEnd()) {
            QString line = in.readLine();
            // Only the first line with "SRS" counts, and what follows the keyword is used as the
            // position unchanged: "SRS 114.3 30.5 20" gives "114.3 30.5 20". Without such a line
            // the position stays null and the file is refused.
            if (line.contains("SRS")) {
                position = line.remove("SRS ");
                break;
            }
        }
        if (position.isNull()) {
            return false;
        }
        project << position;
    } else {
        osgEarth::ReadResult text = osgEarth::URI(path).readString();
        if (!text.succeeded()) {
            return false;
        }
        std::istringstream in(text.getString());
        osg::ref_ptr<osgEarth::XmlDocument> doc = osgEarth::XmlDocument::load(in);
        osgEarth::XmlElement* meta = doc.valid() ? doc->getSubElement("ModelMetadata") : nullptr;
        if (!meta) {
            return false;
        }
        const std::string srsText = meta->getSubElementText("SRS");
        osg::ref_ptr<osgEarth::SpatialReference> srs =
            srsText.empty() ? nullptr : osgEarth::SpatialReference::create(srsText, "");
        const QString srsQ = QString::fromUtf8(srsText.c_str());
        // A text with "ENU" carries its position in itself and takes the other branch, even if a
        // reference system could be created from it. Otherwise the position comes from the
        // separate SRSOrigin element.
        if (srs.valid() && !srsQ.contains("ENU")) {
            QStringList origin = QString::fromUtf8(meta->getSubElementText("SRSOrigin").c_str()).split(',');
            if (origin.size() < 2) {
                return false;
            }
            // The origin needs x and y; a missing z counts as 0, so "500,800" is read as 500, 800,
            // 0.
            if (origin.size() == 2) {
                origin << "0";
            }
            osgEarth::GeoPoint point(srs.get(), origin.at(0).toDouble(), origin.at(1).toDouble(),
                                     origin.at(2).toDouble());
            if (app && app->_map.valid()) {
                // The point is queried against the map while still in the file's own reference
                // system, then raised by 20 and only afterwards converted to the map's system,
                // which the position text needs.
                point = FeatureNodeStruct::getQueryGeoPoint(point, app->_map.get(), 0.0005);
                point.z() += 20;
                point = point.transform(app->_map->getProfile()->getSRS());
            } else {
                point.z() += 20;
            }
            // A height still below zero after the lift is replaced by 120, the same fallback that
            // enuPosition uses.
            if (point.z() < 0) {
                point.z() = 120;
            }
            project << QString::number(point.x(), 'g', 6) + " " + QString::number(point.y(), 'g', 6) + " " +
                           QString::number(point.z(), 'g', 6);
        } else {
            const QString position = enuPosition(srsQ);
            // A text without latitude and longitude gives no position: refused.
            if (position.isEmpty()) {
                return false;
            }
            project << position;
        }
    }
    importProject(project);
    return true;
}

osgEarth::Drivers::KMLOptions SceneWidget::kmlOptions()
{
    osgEarth::Drivers::KMLOptions kml;
    kml.declutter() = true;
    // The symbol has to be assigned before its url is set, since the next statement reaches
    // through it.
    kml.defaultIconSymbol() = new osgEarth::Symbology::IconSymbol;
    // The literal "../data/placemark32.png" names the data folder beside the
    // program's folder; resolved here so it does not depend on the working folder.
    kml.defaultIconSymbol()->url()->setLiteral(
        (QCoreApplication::applicationDirPath() + "/../data/placemark32.png").toUtf8().toStdString());
    kml.defaultTextSymbol() = new osgEarth::Symbology::TextSymbol;
    kml.defaultTextSymbol()->halo()->color() = osgEarth::Color(0.3, 0.3, 0.3, 1.0);

    return kml;
}

void SceneWidget::importKml(const std::string& path)
{
    // Without a 3D view and a map node there is nowhere to put the result, so the previous KML
    // stays untouched.
    if (!view3D.valid() || !app || !app->_mapNode.valid()) {
        return;
    }
    ControlCanvas* canvas = ControlCanvas::getOrCreate(view3D.get());
    canvas->setAllowEventFocus(true);

    const osgEarth::Drivers::KMLOptions kml = kmlOptions();
    // The former node and list are detached while the members still point to them; clearing the
    // members first would leave both on show. From here until the new import finishes there is no
    // KML in the scene.
    if (kmlNode.valid()) {
        app->_mapNode->removeChild(kmlNode.get());
    }
    if (kmlControl.valid()) {
        canvas->removeControl(kmlControl.get());
    }
    kmlNode = nullptr;
    kmlControl = nullptr;
    kmlSkipped.clear();
    // A worker reads the file; its scene then joins the 3D map node in
    // slices, after its grid is made from the whole of it.
    if (!kmlImport) {
        // The importer is created once and reused. Connecting inside this block keeps it to one
        // redraw request per slice, however many files are imported.
        kmlImport = new KmlImport(this);
        connect(kmlImport, &KmlImport::sliceAttached, this, [this] {
            if (view3D.valid()) {
                view3D->requestRedraw();
            }
        });
    }
    // The callback holds this reference, so the old map node stays alive until then. A new node
    // cannot take over its address, which makes the pointer comparison in the callback reliable.
    osg::ref_ptr<osgEarth::MapNode> mapNode = app->_mapNode;
    const QString fileName = QString::fromStdString(osgDB::getSimpleFileName(path));
    // The grid is made and measured on the worker, from the scene before
    // any of it is shown: a list of 10,000 rows would hold the GUI thread.
    osgViewer::View* view = view3D.get();
    auto makeGrid = [view](osg::Node* scene) -> osg::ref_ptr<osg::Referenced> {
        osg::ref_ptr<osgEarth::Util::Controls::Control> grid = AnnoGraphControlFactory().create(scene, view);
        if (grid.valid()) {
            osg::Vec2f size;
            grid->calcSize(osgEarth::Util::Controls::ControlContext(), size);
        }
        return grid;
    };
    kmlImport->start(
        path, mapNode.get(), kml,
        [this, mapNode, fileName](osg::Node* scene, osg::Referenced* grid) {
            if (!app || app->_mapNode != mapNode || !view3D.valid()) {
                return; // another document was opened meanwhile
            }
            ControlCanvas* canvas = ControlCanvas::getOrCreate(view3D.get());
            kmlNode = scene;
            if (kmlNode.valid()) {
                app->_mapNode->addChild(kmlNode.get());
            }
            // The grid travels as a plain Referenced and is cast back here. A null grid, when the
            // factory made none, leaves the scene without a list.
            kmlControl = dynamic_cast<osgEarth::Util::Controls::Control*>(grid);
            if (kmlControl.valid()) {
                kmlControl->setVertAlign(osgEarth::Util::Controls::Control::ALIGN_TOP);
                canvas->addControl(kmlControl.get());
            }
            // What the scene leaves out is said, not dropped silently.
            kmlSkipped = KmlImport::skippedText(scene);
            if (!kmlSkipped.isEmpty() && mainWindow) {
                mainWindow->statusBar()->showMessage(tr("%1: not shown: %2").arg(fileName, kmlSkipped), 15000);
            }
        },
        makeGrid);
}

// False before the first import as well, because importKml creates the importer on demand.
bool SceneWidget::kmlImportRunning() const
{
    return kmlImport && kmlImport->isRunning();
}

void SceneWidget::removeKml()
{
    // The import is cancelled before anything is detached, so the reading is told to stop before
    // its node and list are taken away.
    if (kmlImport) {
        kmlImport->cancel();
    }
    if (kmlNode.valid() && app && app->_mapNode.valid()) {
        app->_mapNode->removeChild(kmlNode.get());
    }
    if (kmlControl.valid() && view3D.valid()) {
        // A canvas is only looked up here, not created as in importKml, since removal has no use
        // for a new one.
        if (ControlCanvas* canvas = ControlCanvas::get(view3D.get())) {
            canvas->removeControl(kmlControl.get());
        }
    }
}

// This node hangs below the application's root, not below the map node as the KML node does, so it
// has to be removed there.
void SceneWidget::removeVAPS_XT()
{
    if (vapsNode.valid() && app && app->_root.valid()) {
        app->_root->removeChild(vapsNode.get());
    }
}
