/*
 * Loads the first layer of a vector file into memory and cuts it into a longitude and latitude
 * grid, one output file per block that receives something. readVector() fills the fields,
 * attributes, geometries and extent; start() then leads through run() and cutBlocks() to
 * cutBlock(), which selects or clips the geometries, and writeBlock(), which saves them. An
 * attribute row is keyed by the index of its geometry, so the two must grow together. The worker
 * reads this data without a lock, so it may change only between cuts.
 */
#include "VectorCuttingThread.h"

#include <QFile>
#include <cmath>
#include <cstdio>
#include <gdal_priv.h>
#include <iostream>
#include <limits>
#include <memory>
#include <ogrsf_frmts.h>

VectorCuttingThread::VectorCuttingThread(QObject* parent) : BackgroundTask(parent)
{
    connect(this, &BackgroundTask::finished, this, &VectorCuttingThread::endVectorCuttingThread);
}

VectorCuttingThread::~VectorCuttingThread()
{
    // The worker must have ended before the geometries and the extent it reads are freed.
    stopAndWait();
    releaseGeometries();
    delete extent;
}

// The geometries were taken from their features and belong to this object, so they are destroyed
// here and the list emptied to leave no dangling pointers.
void VectorCuttingThread::releaseGeometries()
{
    for (OGRGeometry* g : geometries) {
        OGRGeometryFactory::destroyGeometry(g);
    }
    geometries.clear();
}

void VectorCuttingThread::readVector(const QString& path)
{
    if (isRunning()) {
        std::cout << "a cut is running: the source is not read again" << std::endl;
        return;
    }
    CPLSetConfigOption("GDAL_FILENAME_IS_UTF8", "NO");
    GDALAllRegister();
    const QByteArray bytes = path.toUtf8();
    GDALDataset* source = static_cast<GDALDataset*>(
        GDALOpenEx(bytes.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!source) {
        std::cout << "open file fail: " << bytes.constData() << std::endl;
        return;
    }
    OGRLayer* layer = source->GetLayer(0);
    if (!layer) {
        std::cout << "GetLayer fail" << std::endl;
        GDALClose(source);
        return;
    }
    // The previous source is dropped only now, after the new one has opened and has a layer; a
    // failed read leaves the earlier data in place.
    fields.clear();
    attributes.clear();
    releaseGeometries();
    layer->ResetReading();
    delete extent;
    extent = new OGREnvelope;
    // TRUE lets the driver scan the whole layer when it has no ready extent.
    if (layer->GetExtent(extent, TRUE) != OGRERR_NONE) {
        *extent = OGREnvelope(); // a layer without geometries: nothing to cut
    }
    OGRFeatureDefn* definition = layer->GetLayerDefn();
    for (int f = 0; f < definition->GetFieldCount(); ++f) {
        OGRFieldDefn* field = definition->GetFieldDefn(f);
        fields.push_back({field->GetNameRef(), int(field->GetType()), field->GetWidth(), field->GetPrecision()});
    }
    int k = 0;
    while (OGRFeature* feature = layer->GetNextFeature()) {
        QVariantList values;
        for (int f = 0; f < int(fields.size()); ++f) {
            // Types other than integer and real are held as text, 64-bit integers and dates
            // included. writeBlock() tells the types apart in the same way, so both places must
            // change together.
            switch (fields[f].type) {
            case OFTInteger:
                values << feature->GetFieldAsInteger(f);
                break;
            case OFTReal:
                values << feature->GetFieldAsDouble(f);
                break;
            default:
                values << QString::fromUtf8(feature->GetFieldAsString(f));
                break;
            }
        }
        attributes.insert(k, values);
        // Takes ownership out of the feature; otherwise DestroyFeature() below would free the
        // geometry.
        OGRGeometry* geometry = feature->StealGeometry();
        geometries.push_back(geometry); // may be null: a feature without geometry is kept but never cut
        if (geometry) {
            // The last geometry read decides the type, which becomes the layer type of the output
            // files.
            geometryType = int(geometry->getGeometryType());
        } else {
            std::cout << "feature " << k << " has no geometry" << std::endl;
        }
        OGRFeature::DestroyFeature(feature);
        ++k;
    }
    GDALClose(source);
}

// Size, then column and row: 90, 90, 3, 1 gives "90.000000_90.000000_3_1". The dialog searches for
// existing blocks by this form.
QString VectorCuttingThread::blockName(double w, double h, int column, int row)
{
    return QString::asprintf("%0.6lf_%0.6lf_%d_%d", w, h, column, row);
}

void VectorCuttingThread::run()
{
    cutBlocks(blockWidth, blockHeight);
}

bool VectorCuttingThread::start()
{
    return BackgroundTask::start([this](osgEarth::ProgressCallback&) { run(); });
}

void VectorCuttingThread::cutBlocks(double w, double h)
{
    if (!extent) {
        std::cout << "no vector source has been read: nothing to cut" << std::endl;
        return;
    }
    // Kept as fractions so that the loops cover a remainder: a width of 100 gives 3.6 columns,
    // hence indexes 0 to 3, the last reaching from 120 to 220 degrees.
    const double rows = 180.0 / h;
    const double columns = 360.0 / w;
    const int maximum = int(rows * columns);
    report([this, maximum] { emit setProgressMaxValue(maximum); });
    // Cancelling is checked between blocks only, so a block already begun is written to its end.
    for (int i = 0; i < columns && !isCancelRequested(); ++i) {
        for (int j = 0; j < rows && !isCancelRequested(); ++j) {
            cutBlock(i, j, w, h);
            const int value = int(i * rows + j);
            report([this, value] { emit setProgressValue(value); });
        }
    }
    // The last block reports less than the maximum when the grid divides evenly (7 of 8 for 90 by
    // 90), so this fills the bar; a cancelled cut comes here as well.
    report([this, maximum] { emit setProgressValue(maximum); });
}

int VectorCuttingThread::pointInBlock(const OGRPoint& point, const OGRPolygon& block)
{
    // Within excludes the boundary. For a block from 0 to 90 both ways, the point (90, 45) fails
    // here but intersects, giving 2.
    if (point.Within(&block)) {
        return 1;
    }
    return point.Intersects(&block) ? 2 : 0;
}

void VectorCuttingThread::cutBlock(int i, int j, double w, double h)
{
    if (!extent) {
        return;
    }
    // The grid starts at -180, -90: column 2, row 1 of 90 degree blocks covers 0 to 90 in both
    // directions.
    const double minX = i * w - 180, maxX = (i + 1) * w - 180;
    const double minY = j * h - 90, maxY = (j + 1) * h - 90;
    // Blocks that do not even touch the source's extent are skipped before any costly geometry
    // test.
    if (!(minX <= extent->MaxX && maxX >= extent->MinX && minY <= extent->MaxY && maxY >= extent->MinY)) {
        return;
    }
    OGRLinearRing ring;
    ring.addPoint(maxX, maxY);
    ring.addPoint(maxX, minY);
    ring.addPoint(minX, minY);
    ring.addPoint(minX, maxY);
    // Repeats the first corner, since a polygon ring has to be closed.
    ring.addPoint(maxX, maxY);
    OGRPolygon block;
    block.addRing(&ring);

    std::vector<OGRGeometry*> blockGeometries;
    // blockGeometries only borrows its pointers, some from the source and some from here. The
    // clipped pieces are owned by this list, which keeps them alive until writeBlock() has
    // returned.
    std::vector<std::unique_ptr<OGRGeometry>> clipped;
    QMap<int, QVariantList> blockAttributes;
    int n = 0;
    for (std::size_t k = 0; k < geometries.size(); ++k) {
        OGRGeometry* g = geometries[k];
        if (!g) {
            continue;
        }
        OGRPoint centroid;
        const bool hasCentroid = g->Centroid(&centroid) == OGRERR_NONE;
        if (centroidMethod) {
            // Whole features go where their centroid lies. Intersects also takes in the edge, so a
            // centroid exactly on a shared edge puts the feature in both blocks.
            if (hasCentroid && (centroid.Within(&block) || centroid.Intersects(&block))) {
                blockGeometries.push_back(g);
                blockAttributes.insert(n++, attributes.value(int(k)));
            }
            continue;
        }
        OGRGeometry* piece = nullptr;
        if (g->Within(&block)) {
            piece = g;
        } else if (g->Intersects(&block)) {
            // Intersection() returns a new geometry for the caller to free, unlike the case above,
            // where the piece is the source geometry itself.
            piece = g->Intersection(&block);
            if (!piece) {
                continue;
            }
            clipped.emplace_back(piece);
        } else {
            continue;
        }
        blockGeometries.push_back(piece);
        // A feature cut into pieces keeps its attributes only where its centroid lies. If a
        // polygon spans longitude 0 with its centroid at 10, the piece east of 0 gets the values
        // and the western one an empty row. The row is still inserted, so that n stays equal to
        // the position in blockGeometries.
        blockAttributes.insert(n++, hasCentroid && pointInBlock(centroid, block) != 0 ? attributes.value(int(k))
                                                                                      : QVariantList());
    }
    const QString path = savePath + blockName(w, h, i, j) +
                         (driverName == QLatin1String("GeoJSON") ? QStringLiteral(".geojson") : QStringLiteral(".shp"));
    writeBlock(blockGeometries, path, blockAttributes);
}

void VectorCuttingThread::writeBlock(std::vector<OGRGeometry*> blockGeometries, QString path,
                                     QMap<int, QVariantList> blockAttributes)
{
    // A block without features leaves no file, and an existing file of that name is not touched.
    if (blockGeometries.empty()) {
        return;
    }
    if (QFile::exists(path)) {
        QFile::remove(path);
    }
    QString layerName = path.section(QLatin1Char('/'), -1);
    layerName = layerName.section(QLatin1Char('.'), 0, 0);
    CPLSetConfigOption("SHAPE_ENCODING", "");
    GDALAllRegister();
    const bool geojson = driverName == QLatin1String("GeoJSON");
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(geojson ? "GeoJSON" : "ESRI Shapefile");
    if (!driver) {
        std::cout << "driver not available" << std::endl;
        return;
    }
    const QByteArray bytes = path.toUtf8();
    GDALDataset* target = driver->Create(bytes.constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!target) {
        std::cout << "Creation of output file failed: " << bytes.constData() << std::endl;
        return;
    }
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // Keeps x as longitude and y as latitude, the order of the grid and of the coordinates, which
    // are written without reprojection. GDAL 3 could otherwise follow the authority's
    // latitude-first order.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayer* layer =
        target->CreateLayer(layerName.toUtf8().constData(), &wgs84, OGRwkbGeometryType(geometryType), nullptr);
    if (!layer) {
        std::cout << "Layer creation failed" << std::endl;
        GDALClose(target);
        return;
    }
    for (const FieldInfo& info : fields) {
        OGRFieldDefn field(info.name.c_str(), OGRFieldType(info.type));
        // In OGR a width of 0 means that none is set.
        field.SetWidth(info.width < 0 ? 0 : info.width);
        field.SetPrecision(info.precision);
        layer->CreateField(&field, TRUE);
    }
    for (int m = 0; m < int(blockGeometries.size()); ++m) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        const QVariantList values = blockAttributes.value(m);
        // An empty row, from a piece without its centroid, leaves all fields of the feature unset.
        if (!values.isEmpty()) {
            for (int f = 0; f < int(fields.size()) && f < values.size(); ++f) {
                if (fields[f].type == OFTInteger) {
                    feature->SetField(f, values[f].toInt());
                } else if (fields[f].type == OFTReal) {
                    feature->SetField(f, values[f].toDouble());
                } else {
                    feature->SetField(f, values[f].toString().toUtf8().constData());
                }
            }
        }
        // SetGeometry() stores a copy, so destroying the feature leaves the source geometry intact
        // for further blocks.
        feature->SetGeometry(blockGeometries[m]);
        if (layer->CreateFeature(feature) != OGRERR_NONE) {
            std::cout << "Failed to create feature in shapefile" << std::endl;
            OGRFeature::DestroyFeature(feature);
            break;
        }
        OGRFeature::DestroyFeature(feature);
    }
    // Closing flushes the data to disk, also after a failed feature has ended the loop early.
    GDALClose(target);
}
