#include <osgEarth/FileUtils>

#include <filesystem>
#include <system_error>

namespace osgEarth {

bool makeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path folder(path);
    if (std::filesystem::is_directory(folder, ec))
        return true;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

bool makeDirectoryForFile(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() || makeDirectory(folder.string());
}

} // namespace osgEarth
