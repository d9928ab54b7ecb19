#include <osgEarth/FileUtils>

#include <QByteArray>
#include <QSaveFile>
#include <QString>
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

bool writeAllAndFlush(QFileDevice& file, const char* data, qint64 size)
{
    return file.write(data, size) == size && file.flush() && file.error() == QFileDevice::NoError;
}

bool saveFileContents(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // QSaveFile::commit flushes what is still buffered but renames the
    // temporary over the target even when that flush fails: the flush is
    // done and checked here first.
    if (file.open(QIODevice::WriteOnly) && writeAllAndFlush(file, data.constData(), data.size()) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace osgEarth
