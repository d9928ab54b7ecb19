#pragma once
// osgDB reader of video files and streams as image streams through libvlc.
// "vlc" is a pseudo-extension: "clip.mp4.vlc" or "rtsp://host/live.vlc"
// opens "clip.mp4" or "rtsp://host/live".
#include <osgDB/ReaderWriter>
#include <string>
#include <vector>

class ReaderWriterVLC : public osgDB::ReaderWriter
{
public:
    ReaderWriterVLC();
    ~ReaderWriterVLC() override;

    const char* className() const override { return "ReaderWriterVLC"; }

    ReadResult readObject(const std::string& fileName, const Options* options = nullptr) const override;
    ReadResult readImage(const std::string& fileName, const Options* options = nullptr) const override;

    using osgDB::ReaderWriter::readImage;
    using osgDB::ReaderWriter::readObject;

    // Frame size and libvlc arguments that options ask for: plug-in strings
    // "width" and "height" (1024 when missing or not positive) and plug-in
    // data "arguments" (an array of texts whose first entry replaces all
    // default arguments).
    struct Settings
    {
        int width = DefaultSize;
        int height = DefaultSize;
        std::vector<std::string> arguments;
    };
    static Settings settingsFrom(const Options* options);

    static constexpr int DefaultSize = 1024;
};
