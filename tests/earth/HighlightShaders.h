#pragma once
// The vertex function with which the editor highlights the object whose id
// a uniform names: "selected" is 1 for the vertices of that object.

namespace gl_test {

inline const char* highlightVertexShader()
{
    return "#version 330 compatibility\n"
           "uniform uint objectid_to_highlight;\n"
           "uint oe_index_objectid;\n"
           "flat out int selected;\n"
           "void checkForHighLight(inout vec4 vertex)\n"
           "{\n"
           "    selected = (objectid_to_highlight > 1u && objectid_to_highlight == "
           "oe_index_objectid) ? 1 : 0;\n"
           "}\n";
}

} // namespace gl_test
