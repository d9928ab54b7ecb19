// The shapefile export: places become points, feature lines lines and
// feature polygons polygons, one file per geometry kind. Collecting and
// writing are apart from the dialog and the message boxes.
#include "AnnotationProperty.h"

#include "VectorExportDlg.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <functional>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

using osgEarth::Config;
using osgEarth::GeoPoint;

namespace {

// Free functions such as writeShapefile() have no QObject::tr(), so this one looks texts up in the
// context of the class. Inside the member functions the name still means the class's own tr().
QString tr(const char* text)
{
    return QCoreApplication::translate("AnnotationProperty", text);
}

using FeatureGeometry = std::function<OGRGeometry*(int item)>;

} // namespace

// Sorts the elements of the annotations member into points, lines and polygons. It does not read
// the document itself, so saveShapefile() has to refresh that member first. Each name list grows
// in step with its shapes, and item i of one belongs to item i of the other.
AnnotationProperty::ShapeCollection AnnotationProperty::collectShapes()
{
    ShapeCollection out;
    for (const Config& child : annotations.children()) {
        if (!kindNames().contains(QString::fromStdString(child.key()))) {
            continue;
        }
        if (child.key() == "place") {
            QString name;
            out.points.append(getPointInfo(child, name));
            out.pointNames.append(name);
        } else if (child.key() == "feature") {
            QString name;
            // getPointListInfo() sets this only for lines (0) and polygons (1). With any other
            // geometry it stays -1 and the element is left out.
            int kind = -1;
            const QList<GeoPoint> points = getPointListInfo(child, name, kind);
            if (kind == 0) {
                // The current size serves as the next key, giving 0, 1, 2 and so on. QMap returns
                // its values sorted by key, so they come back in the order of the names.
                out.lines.insert(out.lines.size(), points);
                out.lineNames.append(name);
            } else if (kind == 1) {
                out.polygons.insert(out.polygons.size(), points);
                out.polygonNames.append(name);
            }
        }
    }
    return out;
}

bool AnnotationProperty::runExportDialog(VectorExportDlg* dialog)
{
    return dialog->exec() == QDialog::Accepted;
}

void AnnotationProperty::showExportMessage(const QString& title, const QString& text)
{
    QMessageBox::about(this, title, text);
}

// Collects the shapes, asks for a folder and file names, then writes up to three files. Nothing is
// written when there are no shapes, the dialog is cancelled or the folder is empty.
void AnnotationProperty::saveShapefile()
{
    finishReading();
    // collectShapes() reads this member, so it must be renewed from the document before the call.
    annotations = documentConfig().child("annotations");
    const ShapeCollection shapes = collectShapes();
    if (shapes.empty()) {
        showExportMessage(tr("Failure"), tr("no annotations can be export in the scene"));
        return;
    }
    VectorExportDlg dialog(tr("save shape file"), this);
    // Only the name fields of kinds that have shapes are opened for typing: 0 for points, 1 for
    // lines, 2 for polygons.
    if (!shapes.points.isEmpty()) {
        dialog.setLineEditReadOnly(0, false);
    }
    if (!shapes.lines.isEmpty()) {
        dialog.setLineEditReadOnly(1, false);
    }
    if (!shapes.polygons.isEmpty()) {
        dialog.setLineEditReadOnly(2, false);
    }
    if (!runExportDialog(&dialog)) {
        return;
    }
    const QString folder = dialog.getFilePath();
    if (folder.isEmpty()) {
        showExportMessage(tr("Failure"), tr("file path is empty"));
        return;
    }
    // The results start as success, so a kind without shapes neither reports a failure nor blocks
    // the final success message.
    int pointOk = 1;
    int lineOk = 1;
    int polygonOk = 1;
    if (!shapes.points.isEmpty()) {
        if (dialog.getPointName().isEmpty()) {
            showExportMessage(tr("Failure"), tr("point file name is empty"));
            return;
        }
        pointOk = savePointShp(shapes.points, shapes.pointNames, folder + "/" + dialog.getPointName());
    }
    if (!shapes.lines.isEmpty()) {
        if (dialog.getLineName().isEmpty()) {
            showExportMessage(tr("Failure"), tr("line file name is empty"));
            return;
        }
        lineOk = saveLineShp(shapes.lines, shapes.lineNames, folder + "/" + dialog.getLineName());
    }
    if (!shapes.polygons.isEmpty()) {
        if (dialog.getPolygonName().isEmpty()) {
            showExportMessage(tr("Failure"), tr("polygon file name is empty"));
            return;
        }
        polygonOk = savePolygonShp(shapes.polygons, shapes.polygonNames, folder + "/" + dialog.getPolygonName());
    }
    if (!pointOk) {
        showExportMessage(tr("Failure"), tr("Save Point Shapefile Failure"));
    }
    if (!lineOk) {
        showExportMessage(tr("Failure"), tr("Save Line Shapefile Failure"));
    }
    if (!polygonOk) {
        showExportMessage(tr("Failure"), tr("Save Polygon Shapefile Failure"));
    }
    // One message for the whole export, and only if no file failed. If just the lines fail, the
    // user sees the line failure and no success text.
    if (pointOk && lineOk && polygonOk) {
        showExportMessage(tr("OK"), tr("Save file Success"));
    }
}

namespace {

// Writes one shapefile of count items; geometry(i) builds item i's shape.
// 1 on success, 0 on failure (after its message).
int writeShapefile(const QString& path, OGRwkbGeometryType type, const QStringList& names, int count,
                   const FeatureGeometry& geometry, const std::function<void(const QString&)>& message)
{
    if (QFile::exists(path)) {
        QFile::remove(path);
    }
    // The layer is named after the file up to its first dot: "/out/roads.v2.shp" gives "roads".
    const QString file = path.section(QLatin1Char('/'), -1);
    const QString layerName = file.section(QLatin1Char('.'), 0, 0);
    // Drivers must be registered before one can be found by name. Repeating the registration on
    // each export does no harm.
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver) {
        return 0;
    }
    // A driver that already had a file here keeps its side files apart.
    GDALDataset* source = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!source) {
        return 0;
    }
    // The traditional order keeps x as longitude and y as latitude, the way the points are built
    // below. Without it GDAL 3 would take the order of the standard, latitude first.
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Names are written as UTF-8 and the file says so (a .cpg beside it);
    // the process-wide encoding option stays as it was.
    char** options = CSLSetNameValue(nullptr, "ENCODING", "UTF-8");
    OGRLayer* layer = source->CreateLayer(layerName.toUtf8().constData(), &wgs84, type, options);
    // The option list belongs to this function and is needed only during CreateLayer(), so it is
    // freed before the result is tested and no path leaks it.
    CSLDestroy(options);
    if (!layer) {
        message(tr("Layer creation failed"));
        // Every return after the data source exists has to close it, or it stays open and leaks.
        GDALClose(source);
        return 0;
    }
    OGRFieldDefn id("ID", OFTInteger);
    // TRUE allows the driver to adapt the field to what the format can hold instead of refusing
    // it.
    layer->CreateField(&id, TRUE);
    OGRFieldDefn name("NAME", OFTString);
    name.SetWidth(32);
    layer->CreateField(&name, TRUE);
    for (int i = 0; i < count; ++i) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        feature->SetField("ID", i);
        // value() gives an empty name when the list is shorter than count, where operator[] would
        // be out of range.
        feature->SetField("NAME", names.value(i).toUtf8().constData());
        // The feature takes ownership of the shape. The callbacks therefore return a newly created
        // object each time and nobody else may delete it.
        feature->SetGeometryDirectly(geometry(i));
        const OGRErr err = layer->CreateFeature(feature);
        // The feature is freed, along with its shape, before the error is looked at, so the
        // failure path needs no cleanup of its own for it.
        OGRFeature::DestroyFeature(feature);
        if (err != OGRERR_NONE) {
            message(tr("Failed to create feature in shapefile"));
            GDALClose(source);
            return 0;
        }
    }
    // Closing also flushes what is still buffered; the files are complete only after this.
    GDALClose(source);
    return 1;
}

} // namespace

int AnnotationProperty::savePointShp(QList<GeoPoint> points, QStringList names, QString path)
{
    // The callbacks capture by reference, which holds because writeShapefile() calls them before
    // it returns and does not keep them.
    return writeShapefile(
        path, wkbPoint, names, points.size(),
        [&](int i) { return new OGRPoint(points[i].x(), points[i].y(), points[i].z()); },
        [this](const QString& text) { showExportMessage(tr("Failure"), text); });
}

int AnnotationProperty::saveLineShp(QMap<int, QList<GeoPoint>> lines, QStringList names, QString path)
{
    // values() is sorted by key, which makes a list whose position i matches names[i].
    const QList<QList<GeoPoint>> items = lines.values();
    return writeShapefile(
        path, wkbLineString, names, items.size(),
        [&](int i) {
            auto* line = new OGRLineString;
            for (const GeoPoint& p : items[i]) {
                line->addPoint(p.x(), p.y(), p.z());
            }
            return line;
        },
        [this](const QString& text) { showExportMessage(tr("Failure"), text); });
}

int AnnotationProperty::savePolygonShp(QMap<int, QList<GeoPoint>> polygons, QStringList names, QString path)
{
    const QList<QList<GeoPoint>> items = polygons.values();
    return writeShapefile(
        path, wkbPolygon, names, items.size(),
        [&](int i) {
            // Ownership passes along a chain: the polygon takes the ring, the feature takes the
            // polygon. All vertices of an item go into this one ring; three corners 0 0, 1 0, 1 1
            // end up as four points, while a ring that is already closed gets no extra point.
            auto* ring = new OGRLinearRing;
            for (const GeoPoint& p : items[i]) {
                ring->addPoint(p.x(), p.y(), p.z());
            }
            // Shapefile rings are closed: the first point ends the ring.
            ring->closeRings();
            auto* polygon = new OGRPolygon;
            polygon->addRingDirectly(ring);
            return polygon;
        },
        [this](const QString& text) { showExportMessage(tr("Failure"), text); });
}
