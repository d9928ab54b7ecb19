#!/usr/bin/env python3
"""Draws the small aircraft model that the flight tools show for aircraft type
0 (data/system/Quorviafly.ini): a jet 30 m long with swept wings, tail fin and
stabilisers, nose towards +Y (north at heading 0), up +Z, its centre at the
origin. Vertex colours only, as the aircraft are drawn unlit. Written as an
OpenSceneGraph text file, data/system/aircraft.osgt."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "system", "aircraft.osgt")

BODY = (0.92, 0.92, 0.95, 1.0)
BELLY = (0.55, 0.58, 0.65, 1.0)
WING = (0.95, 0.45, 0.10, 1.0)
FIN = (0.85, 0.10, 0.10, 1.0)
CANOPY = (0.10, 0.25, 0.55, 1.0)

triangles = []  # (vertex, vertex, vertex, colour)


def tri(a, b, c, colour):
    triangles.append((a, b, c, colour))


def quad(a, b, c, d, colour):
    tri(a, b, c, colour)
    tri(a, c, d, colour)


# Fuselage: a nose point, two square rings and a tail point.
nose, tail = (0.0, 15.0, 0.0), (0.0, -15.0, 0.6)


def ring(y, r, z=0.0):
    return [(0.0, y, z + r), (r, y, z), (0.0, y, z - r), (-r, y, z)]  # top, right, bottom, left


front, back = ring(8.0, 1.6), ring(-9.0, 1.3, 0.2)
colours = [BODY, BODY, BELLY, BELLY]  # the faces above and below the sides
for i in range(4):
    j = (i + 1) % 4
    c = colours[i]
    tri(nose, front[j], front[i], CANOPY if i == 3 or i == 0 else c)
    quad(front[i], front[j], back[j], back[i], c)
    tri(tail, back[i], back[j], c)

# Swept wings, both sides, as thin plates.
for s in (1.0, -1.0):
    root_front, root_back = (s * 1.5, 3.0, 0.0), (s * 1.5, -4.0, 0.0)
    tip_front, tip_back = (s * 14.0, -3.5, 0.4), (s * 14.0, -6.0, 0.4)
    quad(root_front, tip_front, tip_back, root_back, WING)
    # Stabilisers.
    quad((s * 1.0, -10.0, 0.4), (s * 5.5, -13.5, 0.6), (s * 5.5, -15.0, 0.6), (s * 1.0, -14.5, 0.4), WING)

# Tail fin.
quad((0.0, -9.0, 1.4), (0.0, -13.5, 6.5), (0.0, -15.5, 6.5), (0.0, -15.0, 1.0), FIN)


def main():
    n = len(triangles) * 3
    lines = ["#Ascii Scene ", "#Version 161 ", "#Generator OpenSceneGraph 3.6.5 ", "",
             "osg::Geode {", "  UniqueID 1 ", "  Name \"aircraft\" ", "  Drawables 1 {", "    osg::Geometry {",
             "      UniqueID 2 ", "      PrimitiveSetList 1 {", "        osg::DrawArrays {", "          UniqueID 5 ",
             "          Mode TRIANGLES ", "          First 0 ", "          Count %d " % n, "        }", "      }",
             "      VertexArray TRUE {", "        osg::Vec3Array {", "          UniqueID 3 ",
             "          Binding BIND_PER_VERTEX ", "          vector %d {" % n]
    for a, b, c, _ in triangles:
        for v in (a, b, c):
            lines.append("            %g %g %g " % v)
    lines += ["          }", "        }", "      }", "      ColorArray TRUE {", "        osg::Vec4Array {",
              "          UniqueID 4 ", "          Binding BIND_PER_VERTEX ", "          vector %d {" % n]
    for _, _, _, colour in triangles:
        for _ in range(3):
            lines.append("            %g %g %g %g " % colour)
    lines += ["          }", "        }", "      }", "    }", "  }", "}", ""]
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
