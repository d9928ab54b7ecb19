#pragma once
// Outline builders of the plotting symbols.
//
// Every builder takes the control points in the plotting plane (Web Mercator
// metres, x east, y north) and returns the outline in the same plane. The
// boolean flag of the area and arrow builders is true for the polygon form
// and false for the closed-line form, which repeats a point to close the
// figure. Degenerate control points (coincident, collinear where a circle is
// needed) give non-finite coordinates, which are passed on to the caller.
#include "ZRPoint.h"

#include <vector>

class ZRShape
{
public:
    // Straight arrows from the first control point (tail) to the second (tip).
    static std::vector<ZRPoint> creatFineArrow(std::vector<ZRPoint> points, bool flag);
    static std::vector<ZRPoint> creatAssaultDirection(std::vector<ZRPoint> points, bool flag);
    // Shaft and two barbs, never closed; the flag has no effect.
    static std::vector<ZRPoint> creatStraightArrow(std::vector<ZRPoint> points, bool flag);

    // Areas, curves and lines.
    static std::vector<ZRPoint> creatPolygon(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatFreehandPolygon(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatRectangle(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatCircle(std::vector<ZRPoint> points, bool area, bool counterClockwise);
    static std::vector<ZRPoint> creatEllipse(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatArc(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> creatLune(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatSector(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatCurve(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> creatClosedCurve(std::vector<ZRPoint> points, bool area);
    static std::vector<ZRPoint> creatGatheringPlace(std::vector<ZRPoint> points, bool area);
    // Bands; a negative width selects the automatic half-width, any other
    // width is divided by 111000 before use.
    static std::vector<ZRPoint> creatDoubleLine(std::vector<ZRPoint> points, double width);
    static std::vector<ZRPoint> creatDoubleCurve(std::vector<ZRPoint> points, double width);
    // A circle about the first point through the second with an inscribed triangle.
    static std::vector<ZRPoint> creatCustomLine(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> creatSectorSearch(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> creatParallelSearch(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> creatPoint(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> creatMultiPoint(std::vector<ZRPoint> points);

    // 31 circle points: counter-clockwise from east, or clockwise from north.
    static std::vector<ZRPoint> caculateCirclePoints(ZRPoint centre, double radius, bool counterClockwise);
    // 31 points of the ellipse with semi-axes a (along x) and b, turned by rotationDegrees.
    static std::vector<ZRPoint> caculateEllipsePoints(ZRPoint centre, double a, double b, double rotationDegrees);
    // 7 points: three legs through the centre of a hexagon of the given radius.
    static std::vector<ZRPoint> caculateSectorSearchPoints(ZRPoint centre, double radius);
    // B moved by the offset of E from the line AB: the corner next to B of the
    // rectangle on side AB whose width reaches E.
    static ZRPoint getVerticalPoint(ZRPoint A, ZRPoint B, ZRPoint E);

    // Attack and squad combat arrows.
    static std::vector<ZRPoint> creatAttackArrow(std::vector<ZRPoint> points, bool flag);
    static std::vector<ZRPoint> creatTailedAttackArrow(std::vector<ZRPoint> points, bool flag);
    static std::vector<ZRPoint> creatSquadCombat(std::vector<ZRPoint> points, bool flag);
    static std::vector<ZRPoint> creatTailedSquadCombat(std::vector<ZRPoint> points, bool flag);
    // Head of an attack arrow: right neck, right corner, tip, left corner, left neck.
    static std::vector<ZRPoint> attackArrow1(std::vector<ZRPoint> bone, ZRPoint tail1, ZRPoint tail2);
    // Side points of an arrow body: right side, then left side.
    static std::vector<ZRPoint> attackArrow2(std::vector<ZRPoint> bone, ZRPoint neck1, ZRPoint neck2,
                                             double tailWidthFactor);
    // Tail corners of a squad combat arrow, [right, left] or [right, notch, left].
    static std::vector<ZRPoint> squadCombat(std::vector<ZRPoint> points);
    static std::vector<ZRPoint> tailedSquadCombat(std::vector<ZRPoint> points);

    // Double (pincer) and three-headed arrows.
    static std::vector<ZRPoint> creatDoubleArrow(std::vector<ZRPoint> points, bool flag);
    static std::vector<ZRPoint> creatThreeArrow(std::vector<ZRPoint> points, bool flag);
    // One curved arrow whose tail spans A and B: 13 points.
    static std::vector<ZRPoint> doubleArrow1(ZRPoint A, ZRPoint B, ZRPoint tip, bool clockwise);
    static std::vector<ZRPoint> doubleArrow2(std::vector<ZRPoint> bone);
    static std::vector<ZRPoint> doubleArrow3(std::vector<ZRPoint> bone, ZRPoint neck1, ZRPoint neck2,
                                             double tailWidthFactor);
    // P mirrored across the perpendicular bisector of P1P2.
    static ZRPoint doubleArrow4(ZRPoint P1, ZRPoint P2, ZRPoint P);
    // Straight centre arrow from the middle of X1X2 to the tip: 11 points.
    static std::vector<ZRPoint> doubleArrowCenter(ZRPoint X1, ZRPoint X2, ZRPoint tip);
};
