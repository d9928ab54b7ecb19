// A small world raster and a map document over it, for host tests of what is
// exported from and opened into the host.
#pragma once

#include <QColor>
#include <QString>

namespace quorvia_test {

// Writes "w.tif" (a 32 x 16 RGB world GeoTIFF of one colour) and "w.earth"
// (a geocentric map of it) into folder; returns the document's path.
QString writeWorldDocument(const QString& folder, const QColor& colour = QColor(0, 0, 0));

} // namespace quorvia_test
