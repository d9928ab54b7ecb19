#!/usr/bin/env python3
"""Draws the 3D view's overlay pictures into data/images: the minimap's
star-cross marker, the compass plate and needle, the default place
marker of drawn annotations, the program's logo (the about box), the
close button of the dialogs' title bars in its three states and the double
arrows that show and hide a dialog's options. Plain Python (zlib),
4x4 supersampling for smooth edges."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "images")
SS = 4


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) or None for x, y in -1..1 (y up)."""
    px = []
    for row in range(size):
        for col in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = ((col + (sx + 0.5) / SS) / size) * 2 - 1
                    y = 1 - ((row + (sy + 0.5) / SS) / size) * 2
                    c = shade(x, y)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                px += [int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(round(a * 255))]
            else:
                px += [0, 0, 0, 0]
    return px


def in_triangle(p, a, b, c):
    def s(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])
    d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def star_cross(x, y):
    # A red cross with a four-pointed star over it and a white rim.
    r = math.hypot(x, y)
    ang = math.atan2(y, x)
    star = 0.25 + 0.65 * abs(math.cos(2 * ang)) ** 6
    if r < star:
        return (255, 40, 30, 255) if r < star - 0.12 else (255, 255, 255, 255)
    if (abs(x) < 0.06 or abs(y) < 0.06) and r < 0.98:
        return (255, 255, 255, 230)
    return None


def plate(x, y):
    # A dark round plate, a light rim, tick marks every 30 degrees and an "N"
    # wedge at the top.
    r = math.hypot(x, y)
    if r > 0.98:
        return None
    if r > 0.9:
        return (225, 225, 230, 255)
    ang = math.degrees(math.atan2(x, y)) % 360
    near_tick = min(ang % 30, 30 - ang % 30)
    if r > 0.72 and near_tick * math.pi / 180 * r < 0.025:
        return (240, 240, 240, 255)
    if in_triangle((x, y), (-0.14, 0.62), (0.14, 0.62), (0.0, 0.88)):
        return (230, 50, 40, 255)
    return (30, 45, 70, 200)


def needle(x, y):
    # A slim two-coloured needle, north half red, south half white.
    if in_triangle((x, y), (-0.12, 0.0), (0.12, 0.0), (0.0, 0.7)):
        return (235, 40, 35, 255)
    if in_triangle((x, y), (-0.12, 0.0), (0.12, 0.0), (0.0, -0.7)):
        return (245, 245, 245, 255)
    if math.hypot(x, y) < 0.07:
        return (60, 60, 60, 255)
    return None


def marker(x, y):
    # A map pin: a red head with a white dot over a point at the bottom.
    head = math.hypot(x, y - 0.3)
    if head < 0.18:
        return (255, 255, 255, 255)
    if head < 0.55:
        return (220, 35, 30, 255)
    if in_triangle((x, y), (-0.42, 0.05), (0.42, 0.05), (0.0, -0.95)):
        return (220, 35, 30, 255)
    return None


def logo(x, y):
    # A lit blue globe with its graticule and green lands, circled by an
    # orange orbit that passes in front of it at the bottom.
    orbit = math.hypot(x / 0.98, (y + 0.1) / 0.36)
    front = y < -0.1
    on_orbit = abs(orbit - 1.0) < 0.055
    r = math.hypot(x, y) / 0.78
    if on_orbit and (front or r >= 1.0):
        return (245, 150, 40, 255)
    if r >= 1.0:
        return None
    z = math.sqrt(max(0.0, 1.0 - r * r))
    lat = math.asin(y / 0.78)
    lon = math.atan2(x / 0.78, z)
    light = max(0.25, 0.35 + 0.65 * (0.5 * (-x / 0.78) + 0.5 * (y / 0.78) + 0.7 * z))
    land = math.sin(3.0 * lon + 1.0) * math.cos(2.0 * lat) + 0.5 * math.sin(5.0 * lat - 2.0 * lon) > 0.55
    base = (70, 160, 70) if land else (40, 100, 200)
    grid = min(abs(math.degrees(lat)) % 30, 30 - abs(math.degrees(lat)) % 30) < 1.6 or \
        min(abs(math.degrees(lon)) % 30, 30 - abs(math.degrees(lon)) % 30) < 1.6 * max(z, 0.3)
    if grid:
        base = tuple(min(255, c + 70) for c in base)
    return tuple(min(255, int(c * light)) for c in base) + (255,)


def close_button(back):
    # A cross, dark grey on the plain title strip, white on a rounded square
    # of the state's colour when one is given.
    def shade(x, y):
        d = min(abs(x - y), abs(x + y)) / math.sqrt(2)
        if max(abs(x), abs(y)) < 0.42 and d < 0.075:
            return (255, 255, 255, 255) if back else (90, 90, 90, 255)
        if back and max(abs(x), abs(y)) < 0.9 and math.hypot(max(abs(x) - 0.7, 0), max(abs(y) - 0.7, 0)) < 0.2:
            return back + (255,)
        return None
    return shade


def double_arrow(up):
    # Two chevrons, one above the other, pointing down (or up).
    def shade(x, y):
        yy = y if up else -y
        for base in (-0.45, 0.15):
            d = yy - base - (0.55 - abs(x))
            if abs(x) < 0.6 and abs(d) < 0.13:
                return (70, 70, 70, 255)
        return None
    return shade


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, size, shade in (("star_cross.png", 32, star_cross), ("compass_plate.png", 128, plate),
                              ("compass_needle.png", 128, needle), ("marker.png", 32, marker),
                              ("logo.png", 128, logo), ("close.png", 28, close_button(None)),
                              ("close_hover.png", 28, close_button((220, 50, 40))),
                              ("close_pressed.png", 28, close_button((150, 30, 25))),
                              ("double_arrow_down.png", 16, double_arrow(False)),
                              ("double_arrow_up.png", 16, double_arrow(True))):
        write_png(os.path.join(OUT, name), size, size, render(size, shade))
