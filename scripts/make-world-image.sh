#!/bin/sh
# Builds data/images/world.tif, the minimap's small plate-carree world picture
# (512 x 256, WGS 84 longitude/latitude), from the bundled Blue Marble mosaic
# that data/bluemarble.vrt points at.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$here/data/images"
gdal_translate -q -of GTiff -outsize 512 256 -r average \
    -a_srs EPSG:4326 -a_ullr -180 90 180 -90 \
    -co COMPRESS=DEFLATE -co TILED=NO \
    "$here/data/bluemarble.vrt" "$here/data/images/world.tif"
