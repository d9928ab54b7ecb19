// A small world raster and a map document over it, and the export dialog's
// answers, for host tests of what is exported from and opened into the host.
#pragma once

#include <QColor>
#include <QString>

namespace quorvia_test {

// Writes "w.tif" (a 32 x 16 RGB world GeoTIFF of one colour) and "w.earth"
// (a geocentric map of it) into folder; returns the document's path.
QString writeWorldDocument(const QString& folder, const QColor& colour = QColor(0, 0, 0));

// Answers the host's export dialog once it shows (call before exportTiles):
// an export of levels 0 to maxLevel into folder, TMS unless another driver's
// button is named, with a map document of that name when one is given.
void answerExportDialog(const QString& folder, int maxLevel, const QString& document = QString(),
                        const QString& driverButton = "tmsRadioButton");

} // namespace quorvia_test
