#!/usr/bin/env python3
"""Draws the flood analysis' water textures into data/images/water: the water
colour, its du/dv distortion map and its normal map, all tileable (whole
periods of sines across 256 pixels). Written as JPEG through GDAL."""
import math
import os

from osgeo import gdal

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "images", "water")
N = 256
TAU = 2.0 * math.pi


def height(x, y):
    u, v = x / N, y / N
    return (math.sin(TAU * (3 * u + v)) * 0.5 + math.sin(TAU * (5 * v - 2 * u)) * 0.3
            + math.sin(TAU * (7 * u + 4 * v)) * 0.2)


def write_jpeg(name, pixel):
    mem = gdal.GetDriverByName("MEM").Create("", N, N, 3, gdal.GDT_Byte)
    bands = [bytearray(N * N) for _ in range(3)]
    for y in range(N):
        for x in range(N):
            rgb = pixel(x, y)
            for b in range(3):
                bands[b][y * N + x] = max(0, min(255, int(round(rgb[b]))))
    for b in range(3):
        mem.GetRasterBand(b + 1).WriteRaster(0, 0, N, N, bytes(bands[b]))
    gdal.GetDriverByName("JPEG").CreateCopy(os.path.join(OUT, name), mem, options=["QUALITY=90"])
    aux = os.path.join(OUT, name + ".aux.xml")
    if os.path.exists(aux):
        os.remove(aux)


def water(x, y):
    h = height(x, y)
    return (20 + 10 * h, 90 + 20 * h, 140 + 25 * h)


def dudv(x, y):
    u, v = x / N, y / N
    return (128 + 100 * math.sin(TAU * (2 * u + 3 * v)), 128 + 100 * math.cos(TAU * (4 * u - v)), 0)


def normal(x, y):
    dx = (height(x + 1, y) - height(x - 1, y)) * 4.0
    dy = (height(x, y + 1) - height(x, y - 1)) * 4.0
    n = (-dx, -dy, 1.0)
    length = math.sqrt(sum(c * c for c in n))
    return tuple((c / length * 0.5 + 0.5) * 255 for c in n)


os.makedirs(OUT, exist_ok=True)
write_jpeg("water.jpg", water)
write_jpeg("water_dudv.jpg", dudv)
write_jpeg("water_nm.jpg", normal)
