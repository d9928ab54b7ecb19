#pragma once
// Paths in the text code of the platform's narrow file functions.
#include <string>

namespace osgDB {

// The UTF-8 path or name utf8Path in the text code that the C library's narrow
// file functions (fopen, mkdir, std::fstream) and GDAL with
// GDAL_FILENAME_IS_UTF8=NO expect, so that files made or opened with the
// result are the ones the UTF-8 text names.
//
// On Linux file names are byte strings and the system's file names are UTF-8,
// so the text is returned as it is: converting it through the user's locale
// would damage non-ASCII names under a "C" locale. No process locale is read
// or changed, so any thread may call this.
std::string getSysTextCode(const std::string& utf8Path);

} // namespace osgDB
