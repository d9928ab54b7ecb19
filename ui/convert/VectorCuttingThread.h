#pragma once
// Cuts one vector source, held in memory, into a grid of w × h degree blocks
// over the globe and writes every block that receives a feature as a file of
// its own. The cut runs on a BackgroundTask.
#include "BackgroundTask.h"
#include "FieldInfo.h"

#include <QMap>
#include <QString>
#include <QVariantList>
#include <vector>

class OGRGeometry;
class OGRPoint;
class OGRPolygon;
class OGREnvelope;

class VectorCuttingThread : public BackgroundTask
{
    Q_OBJECT
public:
    explicit VectorCuttingThread(QObject* parent = nullptr);
    ~VectorCuttingThread() override;

    // Starts run() on the worker (false while a cut runs).
    bool start();

    // Reads the source into memory (GUI thread, never while a cut runs).
    void readVector(const QString& path);
    void cutBlocks(double w, double h);
    void cutBlock(int column, int row, double w, double h);
    void writeBlock(std::vector<OGRGeometry*> blockGeometries, QString path, QMap<int, QVariantList> blockAttributes);
    // 1 within the block, 2 on its edge, 0 outside.
    static int pointInBlock(const OGRPoint& point, const OGRPolygon& block);
    // The block count of a w × h grid; the progress maximum is its truncation.
    static double blockCount(double w, double h) { return (360.0 / w) * (180.0 / h); }
    static QString blockName(double w, double h, int column, int row);

    // The parameters of the next cut.
    bool centroidMethod = false;
    double blockWidth = 90;
    double blockHeight = 90;
    int fontCode = 0;
    QString driverName;
    QString savePath;

    int getGeometryType() const { return geometryType; }
    const std::vector<FieldInfo>& getFields() const { return fields; }
    std::size_t featureCount() const { return geometries.size(); }

signals:
    void setProgressMaxValue(int max);
    void setProgressValue(int value);
    void endVectorCuttingThread();

protected:
    void run();

private:
    void releaseGeometries();

    int geometryType = 0;
    std::vector<FieldInfo> fields;
    QMap<int, QVariantList> attributes;
    std::vector<OGRGeometry*> geometries;
    OGREnvelope* extent = nullptr;
};
