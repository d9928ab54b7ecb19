# The desktop GIS peer on the same layers as bench_image_layers: one 2D canvas of 1600 x 1000 in
# spherical Mercator, the Blue Marble under COUNT-1 generated GeoTIFFs. Run under Xvfb:
#   xvfb-run -a python3 bench/peer_image_layers.py COUNT data/images/<bluemarble>.tif
# (Debian packages qgis and python3-qgis.) Prints the time until the canvas has drawn and its resident memory.
import os, sys, time, tempfile, resource
from osgeo import gdal, osr
from qgis.core import QgsApplication, QgsRasterLayer, QgsProject, QgsCoordinateReferenceSystem, QgsRectangle
from qgis.gui import QgsMapCanvas
from qgis.PyQt.QtCore import QTimer, QEventLoop, QElapsedTimer

count = int(sys.argv[1]) if len(sys.argv) > 1 else 51
bluemarble = sys.argv[2]
app = QgsApplication([], True)
app.initQgis()
work = tempfile.mkdtemp()

import numpy as np
def write_tiff(path, west, north, size, shade):
    n = 1024
    ds = gdal.GetDriverByName("GTiff").Create(path, n, n, 3, gdal.GDT_Byte, ["TILED=YES"])
    ds.SetGeoTransform([west, size / n, 0.0, north, 0.0, -size / n])
    srs = osr.SpatialReference(); srs.ImportFromEPSG(4326)
    ds.SetProjection(srs.ExportToWkt())
    y, x = np.mgrid[0:n, 0:n]
    for b in range(1, 4):
        ds.GetRasterBand(b).WriteArray((((x ^ y) * (b * 37 + shade)) >> 4).astype(np.uint8))
    ds = None

paths = []
for i in range(count - 1):
    p = os.path.join(work, "layer%d.tif" % i)
    write_tiff(p, 85.0 + 5.0 * (i % 10), 50.0 - 8.0 * (i // 10), 5.0, i)
    paths.append(p)

canvas = QgsMapCanvas()
canvas.resize(1600, 1000)
canvas.setDestinationCrs(QgsCoordinateReferenceSystem("EPSG:3857"))
canvas.show()
for _ in range(20):
    app.processEvents(); time.sleep(0.01)

def rss():
    with open("/proc/self/status") as f:
        for l in f:
            if l.startswith("VmRSS"):
                return int(l.split()[1]) / 1024.0

def settle(start):
    loop = QEventLoop()
    done = []
    canvas.mapCanvasRefreshed.connect(lambda: (done.append(1), loop.quit()))
    clock = QElapsedTimer(); clock.start()
    start()
    QTimer.singleShot(300000, loop.quit)
    loop.exec_()
    return clock.elapsed()

before = rss()
def open_all():
    layers = [QgsRasterLayer(bluemarble, "bluemarble")]
    layers += [QgsRasterLayer(p, os.path.basename(p)) for p in paths]
    QgsProject.instance().addMapLayers(layers)
    canvas.setLayers(list(reversed(layers)))
    canvas.setExtent(QgsRectangle(-20037508, -15000000, 20037508, 15000000))
    canvas.refresh()
ms = settle(open_all)
print("peer open %d layers: drawn after %d ms, resident %.0f -> %.0f MB" % (count, ms, before, rss()))
from qgis.core import QgsPointXY, QgsCoordinateTransform
def zoom():
    c = QgsCoordinateTransform(QgsCoordinateReferenceSystem("EPSG:4326"), QgsCoordinateReferenceSystem("EPSG:3857"), QgsProject.instance())
    p = c.transform(QgsPointXY(110.0, 30.0))
    canvas.setExtent(QgsRectangle(p.x() - 1.0e6, p.y() - 0.6e6, p.x() + 1.0e6, p.y() + 0.6e6))
    canvas.refresh()
ms = settle(zoom)
print("peer zoom to 2,000 km: drawn after %d ms, resident %.0f MB" % (ms, rss()))
