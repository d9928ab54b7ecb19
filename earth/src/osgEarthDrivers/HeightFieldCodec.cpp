/*
 * Converts height fields to GeoTIFF bytes and back through files in GDAL's memory file system.
 * Both directions take a fresh file name, pass the heights through a north-first float buffer and
 * remove the file once the dataset is closed. Only the grid of heights is carried: the field's
 * origin and spacing are neither written nor restored here.
 */
#include "HeightFieldCodec.h"

#include "DriverUtils.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <atomic>
#include <vector>

namespace osgEarth {
namespace Drivers {

namespace {

// The memory file system is shared by the whole process, so the atomic counter keeps tiles handled
// on different threads from meeting under one name.
std::string memoryPath()
{
    static std::atomic<unsigned long long> counter{0};
    return "/vsimem/quorvia_heights_" + std::to_string(++counter) + ".tif";
}

} // namespace

bool HeightFieldCodec::encode(const osg::HeightField& hf, std::string& out)
{
    DriverUtils::initGDAL();
    const int cols = static_cast<int>(hf.getNumColumns()), rows = static_cast<int>(hf.getNumRows());
    GDALDriver* tiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!tiff || cols <= 0 || rows <= 0)
        return false;
    const std::string path = memoryPath();
    GDALDataset* ds = tiff->Create(path.c_str(), cols, rows, 1, GDT_Float32, nullptr);
    if (!ds)
        return false;
    std::vector<float> buffer(static_cast<size_t>(cols) * rows);
    // Row 0 of a height field is the south edge, row 0 of the raster the north one: with 3 rows, r
    // = 0 lands in buffer row 2.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            buffer[static_cast<size_t>(rows - 1 - r) * cols + c] = hf.getHeight(c, r);
    const CPLErr err =
        ds->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, cols, rows, buffer.data(), cols, rows, GDT_Float32, 0, 0);
    // Closing writes out what GDAL still holds back, so it must come before the file's bytes are
    // fetched.
    GDALClose(ds);
    vsi_l_offset size = 0;
    // FALSE leaves the memory with the file, so the bytes have to be copied before the unlink
    // frees them.
    GByte* data = VSIGetMemFileBuffer(path.c_str(), &size, FALSE);
    if (err == CE_None && data && size > 0)
        out.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    VSIUnlink(path.c_str());
    return err == CE_None && !out.empty();
}

osg::ref_ptr<osg::HeightField> HeightFieldCodec::decode(const std::string& bytes)
{
    if (bytes.empty())
        return nullptr;
    DriverUtils::initGDAL();
    const std::string path = memoryPath();
    VSILFILE* f = VSIFileFromMemBuffer(path.c_str(), reinterpret_cast<GByte*>(const_cast<char*>(bytes.data())),
                                       bytes.size(), FALSE);
    if (!f)
        return nullptr;
    VSIFCloseL(f);
    osg::ref_ptr<osg::HeightField> hf;
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (ds && ds->GetRasterCount() >= 1) {
        const int cols = ds->GetRasterXSize(), rows = ds->GetRasterYSize();
        std::vector<float> buffer(static_cast<size_t>(cols) * rows);
        if (ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, cols, rows, buffer.data(), cols, rows, GDT_Float32, 0, 0) ==
            CE_None) {
            hf = new osg::HeightField;
            hf->allocate(cols, rows);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    hf->setHeight(c, r, buffer[static_cast<size_t>(rows - 1 - r) * cols + c]);
        }
    }
    if (ds)
        GDALClose(ds);
    VSIUnlink(path.c_str());
    return hf;
}

} // namespace Drivers
} // namespace osgEarth
