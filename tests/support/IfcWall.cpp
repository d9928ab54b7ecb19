/*
 * Writes a small building model as STEP text, putting the wall's length and position into
 * otherwise fixed rows. Rows refer to each other by their # numbers, so a new row needs an unused
 * number and a changed one must be followed up wherever it is named.
 */
#include "IfcWall.h"

#include <sstream>

namespace quorvia_test {

std::string IfcWall::text() const
{
    std::ostringstream s;
    // The wall's placement #51 is relative to the site's #31. The profile is centred on its
    // placement, so a length of 5 at x = 0 reaches from -2.5 to 2.5.
    s << "ISO-10303-21;\nHEADER;\n"
         "FILE_DESCRIPTION(('ViewDefinition [CoordinationView]'),'2;1');\n"
         "FILE_NAME('wall.ifc','2026-01-01T00:00:00',(''),(''),'','','');\n"
         "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
         "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'Project',$,$,$,$,(#20),#10);\n"
         "#10=IFCUNITASSIGNMENT((#11));\n"
         "#11=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n"
         "#20=IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.E-05,#21,$);\n"
         "#21=IFCAXIS2PLACEMENT3D(#22,$,$);\n"
         "#22=IFCCARTESIANPOINT((0.,0.,0.));\n"
         "#30=IFCSITE('1YvctVUKr0kugbFTf53O9L',$,'Site',$,$,#31,$,$,.ELEMENT.,$,$,$,$,$);\n"
         "#31=IFCLOCALPLACEMENT($,#21);\n"
         "#40=IFCRELAGGREGATES('2YvctVUKr0kugbFTf53O9L',$,$,$,#1,(#30));\n"
         "#50=IFCWALL('3YvctVUKr0kugbFTf53O9L',$,'Wall',$,$,#51,#60,$,$);\n"
         "#51=IFCLOCALPLACEMENT(#31,#52);\n"
         "#52=IFCAXIS2PLACEMENT3D(#53,$,$);\n"
      << "#53=IFCCARTESIANPOINT((" << x << ",0.,0.));\n"
      << "#60=IFCPRODUCTDEFINITIONSHAPE($,$,(#61));\n"
         "#61=IFCSHAPEREPRESENTATION(#20,'Body','SweptSolid',(#62));\n"
         "#62=IFCEXTRUDEDAREASOLID(#63,#21,#65,3.);\n"
      << "#63=IFCRECTANGLEPROFILEDEF(.AREA.,$,#64," << length << ",0.2);\n"
      << "#64=IFCAXIS2PLACEMENT2D(#66,$);\n"
         "#65=IFCDIRECTION((0.,0.,1.));\n"
         "#66=IFCCARTESIANPOINT((0.,0.));\n";
    // Without this row the wall keeps its placement relative to the site but belongs to no spatial
    // structure.
    if (inSite) {
        s << "#70=IFCRELCONTAINEDINSPATIALSTRUCTURE('4YvctVUKr0kugbFTf53O9L',$,$,$,(#50),#30);\n";
    }
    s << "ENDSEC;\nEND-ISO-10303-21;\n";
    return s.str();
}

} // namespace quorvia_test
