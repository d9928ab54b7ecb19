#!/usr/bin/env python3
"""Draws the textures of the building editor's style presets: five wall
facings under data/images/wall, ten storeyed facades and seven roofs under
data/models/resources/textures_us. Plain Python writes each picture as a
PNG; ImageMagick's convert (or GDAL's gdal_translate) turns it into the
JPEG the styles name."""
import importlib.util
import os
import random
import shutil
import subprocess
import tempfile

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
SIZE = 128


def load_view_images():
    """The PNG writer of the view pictures' script."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "draw-view-images.py")
    spec = importlib.util.spec_from_file_location("draw_view_images", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def to_jpeg(png, jpg):
    os.makedirs(os.path.dirname(jpg), exist_ok=True)
    if shutil.which("convert"):
        subprocess.run(["convert", png, "-alpha", "off", "-quality", "90", jpg], check=True)
    else:
        subprocess.run(["gdal_translate", "-q", "-of", "JPEG", "-b", "1", "-b", "2", "-b", "3", png, jpg], check=True)
        aux = jpg + ".aux.xml"
        if os.path.exists(aux):
            os.remove(aux)


def picture(shade, seed):
    rnd = random.Random(seed)
    noise = [rnd.uniform(-1, 1) for _ in range(SIZE * SIZE)]
    px = []
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b = shade(x / SIZE, y / SIZE, noise[y * SIZE + x])
            px += [max(0, min(255, int(v))) for v in (r, g, b)] + [255]
    return px


def bricks(base, mortar):
    def shade(u, v, n):
        row = int(v * 16)
        shift = 0.5 if row % 2 else 0.0
        bu = (u * 8 + shift) % 1.0
        bv = (v * 16) % 1.0
        if bu < 0.06 or bv < 0.12:
            return [c + 8 * n for c in mortar]
        tone = ((row * 7 + int(u * 8 + shift) * 13) % 5 - 2) * 6
        return [c + tone + 12 * n for c in base]
    return shade


def facade(wall, glass, floors, columns, frame=0.25):
    def shade(u, v, n):
        fu = (u * columns) % 1.0
        fv = (v * floors) % 1.0
        if frame / 2 < fu < 1 - frame / 2 and frame < fv < 1 - frame / 3:
            lit = 18 if (int(u * columns) * 3 + int(v * floors) * 5) % 7 == 0 else 0
            return [c + lit + 6 * n + 20 * (1 - fv) for c in glass]
        return [c + 8 * n for c in wall]
    return shade


def flat_roof(base, spots):
    def shade(u, v, n):
        for (cu, cv, s, colour) in spots:
            if abs(u - cu) < s and abs(v - cv) < s:
                return [c + 6 * n for c in colour]
        edge = 20 if min(u, v, 1 - u, 1 - v) < 0.04 else 0
        return [c - edge + 14 * n for c in base]
    return shade


def tiled_roof(base, rows):
    def shade(u, v, n):
        tv = (v * rows) % 1.0
        tu = (u * rows / 2 + (0.5 if int(v * rows) % 2 else 0)) % 1.0
        curve = -40 * tv + 20
        seam = -35 if tu < 0.06 else 0
        return [c + curve + seam + 10 * n for c in base]
    return shade


TEXTURES = {
    "images/wall/wall1.jpg": bricks((150, 62, 45), (200, 195, 185)),
    "images/wall/wall2.jpg": bricks((196, 160, 98), (225, 220, 205)),
    "images/wall/wall3.jpg": bricks((128, 128, 124), (90, 90, 88)),
    "images/wall/wall4.jpg": bricks((110, 80, 60), (170, 160, 145)),
    "images/wall/wall5.jpg": bricks((226, 222, 212), (180, 176, 168)),
    "models/resources/textures_us/commercial/5storywhite.jpg": facade((232, 230, 224), (70, 90, 110), 5, 6),
    "models/resources/textures_us/commercial/11storymodernsq.jpg": facade((150, 152, 156), (60, 75, 95), 11, 8, 0.3),
    "models/resources/textures_us/commercial/14storyconcrwhite.jpg": facade((205, 203, 196), (80, 88, 96), 14, 7),
    "models/resources/textures_us/commercial/28storymodern.jpg": facade((112, 122, 136), (50, 70, 98), 28, 10, 0.2),
    "models/resources/textures_us/commercial/45storyglassmodern.jpg": facade((70, 90, 110), (90, 140, 185), 45, 12, 0.12),
    "models/resources/textures_us/commercial/US-dcofficeconcrwhite8st.jpg": facade((214, 210, 200), (70, 80, 92), 8, 9),
    "models/resources/textures_us/commercial/US-Town_StoreFront4_3st.jpg": facade((160, 96, 70), (60, 70, 80), 3, 4, 0.35),
    "models/resources/textures_us/commercial/US-dccommstrfrontgtown3st.jpg": facade((180, 150, 110), (55, 65, 75), 3, 5, 0.3),
    "models/resources/textures_us/commercial/US-Office_4st.jpg": facade((170, 172, 168), (65, 85, 105), 4, 8, 0.2),
    "models/resources/textures_us/commercial/US-dcgovtconcrtan4st.jpg": facade((196, 180, 150), (70, 75, 80), 4, 6, 0.3),
    "models/resources/textures_us/rooftop/roof_misc2.jpg": flat_roof((120, 120, 118), [(0.3, 0.3, 0.08, (180, 180, 176))]),
    "models/resources/textures_us/rooftop/roof_misc3.jpg": flat_roof((90, 92, 96), [(0.7, 0.4, 0.1, (150, 150, 150)), (0.3, 0.7, 0.06, (60, 60, 60))]),
    "models/resources/textures_us/rooftop/roof_misc4.jpg": flat_roof((150, 140, 125), [(0.5, 0.5, 0.12, (100, 100, 100))]),
    "models/resources/textures_us/rooftop/roof_misc5.jpg": flat_roof((70, 72, 70), [(0.25, 0.75, 0.07, (170, 170, 165)), (0.75, 0.25, 0.07, (170, 170, 165))]),
    "models/resources/textures_us/rooftop/tiled/roof_tiled1.jpg": tiled_roof((165, 70, 50), 12),
    "models/resources/textures_us/rooftop/tiled/roof_tiled2.jpg": tiled_roof((110, 80, 65), 10),
    "models/resources/textures_us/rooftop/tiled/roof_tiled3.jpg": tiled_roof((95, 100, 110), 14),
}


def main():
    write_png = load_view_images().write_png
    with tempfile.TemporaryDirectory() as tmp:
        for seed, (name, shade) in enumerate(sorted(TEXTURES.items())):
            png = os.path.join(tmp, "t.png")
            write_png(png, SIZE, SIZE, picture(shade, seed))
            to_jpeg(png, os.path.join(DATA, name))


if __name__ == "__main__":
    main()
