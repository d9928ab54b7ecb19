#pragma once
// osgDB reader/writer of IFC building models (STEP files, extension "ifc").
// Reading builds an osg::Switch with the model's products through the IFC++
// kit; writing writes the model of the last read as STEP text.
#include <memory>
#include <mutex>
#include <osgDB/ReaderWriter>

class BuildingModel;
class GeometryConverter;
class ReaderSTEP;
class WriterSTEP;

class ReaderWriterIFC : public osgDB::ReaderWriter
{
public:
    ReaderWriterIFC();
    ~ReaderWriterIFC() override;

    const char* className() const override { return "IFC reader/writer"; }

    ReadResult readObject(const std::string& fileName, const Options* options = nullptr) const override;
    ReadResult readNode(const std::string& fileName, const Options* options = nullptr) const override;
    WriteResult writeNode(const osg::Node& node, const std::string& fileName,
                          const Options* options = nullptr) const override;
    WriteResult writeObject(const osg::Object& object, const std::string& fileName,
                            const Options* options = nullptr) const override;

    using osgDB::ReaderWriter::readNode;
    using osgDB::ReaderWriter::readObject;
    using osgDB::ReaderWriter::writeNode;
    using osgDB::ReaderWriter::writeObject;

private:
    // Parses, converts and recentres the found file; throws on any failure.
    osg::ref_ptr<osg::Node> load(const std::string& foundPath) const;
    // Writes the model of the last read (the node handed in is not used).
    WriteResult writeLastModel(const std::string& fileName) const;

    // Shared by every read and write, so each holds _lock throughout.
    mutable std::shared_ptr<BuildingModel> _model;
    mutable std::shared_ptr<GeometryConverter> _converter;
    mutable std::shared_ptr<ReaderSTEP> _reader;
    mutable std::shared_ptr<WriterSTEP> _writer;
    mutable std::mutex _lock;
};
