#pragma once
// A minimal IFC4 model made by a test: project, site and one wall extruded
// from a rectangle, 0.2 m thick and 3 m high.
#include <string>

namespace quorvia_test {

struct IfcWall
{
    double length = 5.0; // metres along x
    double x = 0.0;      // placement of its centre on the x axis
    bool inSite = true;  // contained in the site's spatial structure

    // The model's text.
    std::string text() const;
};

} // namespace quorvia_test
