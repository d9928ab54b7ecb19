/*
 * Hands the bytes back unchanged, so even malformed UTF-8 survives.
 */
#include "SysTextCode.h"

namespace osgDB {

std::string getSysTextCode(const std::string& utf8Path)
{
    return utf8Path;
}

} // namespace osgDB
