#pragma once
// A copy of the bundled offline map with an "annotations" block: a filled
// magenta polygon over the bundled map's home viewpoint (110, 30) and a place.
#include <QString>

namespace quorvia_test {

// Writes the document into folder and returns its path.
QString writeAnnotatedMap(const QString& folder);

} // namespace quorvia_test
