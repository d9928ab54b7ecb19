#pragma once
// One attribute field of a vector source.
#include <string>

struct FieldInfo
{
    std::string name; // 8-bit, as OGR gives it
    int type = 0;     // OGR field type code
    int width = 0;
    int precision = 0;
};
