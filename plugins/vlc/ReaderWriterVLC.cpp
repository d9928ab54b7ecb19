/*
 * Turns a file name ending in the pseudo-extension into a video player. The name loses that
 * extension; a name with "://" goes on as an address, while others must be found on disk. Settings
 * come from the caller's options and are used to build and open one player, which is returned
 * without being started, so the caller has to call play().
 */
#include "ReaderWriterVLC.h"

#include "VideoPlayer.h"

#include <cstdint>
#include <cstdlib>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>

namespace {

int sizeFrom(const std::string& text)
{
    // Leading digits are enough: "640px" gives 640, while an empty or non-numeric text gives 0 and
    // so the default size.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    // The upper bound keeps four bytes per pixel of one row within an int; 536870911 is the
    // largest width accepted. Larger values, including those strtol clamps, fall back to the
    // default.
    return value > 0 && value <= INT32_MAX / 4 ? static_cast<int>(value) : ReaderWriterVLC::DefaultSize;
}

} // namespace

ReaderWriterVLC::ReaderWriterVLC()
{
    supportsExtension("vlc", "VLC Image format");
}

ReaderWriterVLC::~ReaderWriterVLC() = default;

ReaderWriterVLC::Settings ReaderWriterVLC::settingsFrom(const Options* options)
{
    Settings settings;
    // The defaults are filled in first, so a call without options or without "arguments" still
    // starts libvlc with them.
    settings.arguments = osgVLC::VideoPlayer::defaultArguments();
    if (!options) {
        return settings;
    }
    settings.width = sizeFrom(options->getPluginStringData("width"));
    settings.height = sizeFrom(options->getPluginStringData("height"));
    if (const void* data = options->getPluginData("arguments")) {
        // Only the first entry reaches libvlc, in place of all the defaults.
        const char* const* arguments = static_cast<const char* const*>(data);
        settings.arguments.clear();
        // An array that starts with a null entry leaves the list empty, so libvlc then gets no
        // arguments.
        if (arguments[0]) {
            settings.arguments.emplace_back(arguments[0]);
        }
    }
    return settings;
}

osgDB::ReaderWriter::ReadResult ReaderWriterVLC::readObject(const std::string& fileName, const Options* options) const
{
    return readImage(fileName, options);
}

osgDB::ReaderWriter::ReadResult ReaderWriterVLC::readImage(const std::string& fileName, const Options* options) const
{
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName))) {
        return ReadResult::FILE_NOT_HANDLED;
    }
    // Just the last extension goes: "clip.mp4.vlc" becomes "clip.mp4".
    std::string location = osgDB::getNameLessExtension(fileName);
    if (location.find("://") == std::string::npos) {
        // File names stay as they are: libvlc takes "/"-separated paths here.
        location = osgDB::findDataFile(location, osgDB::CASE_SENSITIVE);
        if (location.empty()) {
            return ReadResult::FILE_NOT_FOUND;
        }
    }
    const Settings settings = settingsFrom(options);
    osg::ref_ptr<osgVLC::VideoPlayer> player = new osgVLC::VideoPlayer(settings.arguments);
    player->open(location, settings.width, settings.height);
    // The result takes its own reference before the local one goes, so the player survives the
    // return.
    return ReadResult(player.get());
}
