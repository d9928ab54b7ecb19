#include "ReaderWriterIFC.h"

#include "IfcMessageForwarder.h"
#include "ModelRecentring.h"
#include "SysTextCode.h"

#include <QString>
#include <fstream>
#include <ifcpp/geometry/Carve/ConverterOSG.h>
#include <ifcpp/geometry/Carve/GeometryConverter.h>
#include <ifcpp/model/BuildingModel.h>
#include <ifcpp/reader/ReaderSTEP.h>
#include <ifcpp/writer/WriterSTEP.h>
#include <osg/Notify>
#include <osg/Switch>
#include <osgDB/FileNameUtils>
#include <osgDB/FileUtils>
#include <osgDB/Registry>
#include <osgUtil/Optimizer>
#include <sstream>

namespace {

// The kit keeps names as wide text; ours are UTF-8. Converted without the
// process locale, which a plug-in must not change under other threads.
std::wstring wide(const std::string& utf8)
{
    return QString::fromStdString(utf8).toStdWString();
}

// The whole file as bytes. The kit's own file loader cannot open every path
// given as wide text, so the reader is handed the file's text instead.
bool readWholeFile(const std::string& path, std::string& content)
{
    std::ifstream in(osgDB::getSysTextCode(path), std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    content = bytes.str();
    return !in.bad();
}

osgDB::ReaderWriter::WriteResult failedWrite(const std::string& message)
{
    osgDB::ReaderWriter::WriteResult result(osgDB::ReaderWriter::WriteResult::ERROR_IN_WRITING_FILE);
    result.message() = message;
    return result;
}

const char* const OutsideName = "IfcProduct objects outside spatial structure";

} // namespace

ReaderWriterIFC::ReaderWriterIFC()
{
    supportsExtension("ifc", "IFC format");
    _model = std::make_shared<BuildingModel>();
    _converter = std::make_shared<GeometryConverter>(_model);
    _reader = std::make_shared<ReaderSTEP>();
    _writer = std::make_shared<WriterSTEP>();
}

ReaderWriterIFC::~ReaderWriterIFC() = default;

osgDB::ReaderWriter::ReadResult ReaderWriterIFC::readObject(const std::string& fileName, const Options* options) const
{
    return readNode(fileName, options);
}

osgDB::ReaderWriter::ReadResult ReaderWriterIFC::readNode(const std::string& fileName, const Options* options) const
{
    const std::string ext = osgDB::getLowerCaseFileExtension(fileName);
    if (!acceptsExtension(ext)) {
        return ReadResult::FILE_NOT_HANDLED;
    }
    const std::string found = osgDB::findDataFile(fileName, options, osgDB::CASE_SENSITIVE);
    if (found.empty()) {
        return ReadResult::FILE_NOT_FOUND;
    }

    std::lock_guard<std::mutex> guard(_lock);
    try {
        osg::ref_ptr<osg::Node> model = load(found);
        model->setName(fileName);
        return ReadResult(model.get());
    } catch (...) {
        OSG_WARN << "Exception thrown while importing \"" << fileName << "\"" << std::endl;
        return ReadResult::ERROR_IN_READING_FILE;
    }
}

osg::ref_ptr<osg::Node> ReaderWriterIFC::load(const std::string& foundPath) const
{
    _converter->resetModel();
    IfcMessageForwarder::install(*_converter);
    IfcMessageForwarder::install(*_reader);

    std::string content;
    if (!readWholeFile(foundPath, content)) {
        throw std::runtime_error("cannot read " + foundPath);
    }
    _reader->loadModelFromString(content, _model);
    // The kit reports a text that is no STEP model only as a message and
    // leaves the model empty; that is a failed read, not an empty building.
    if (_model->getMapIfcEntities().empty()) {
        throw std::runtime_error("no IFC entities in " + foundPath);
    }

    // The kit's geometry conversion sets its own CSG epsilon from the model's
    // length unit; it offers no way to choose another.
    _converter->convertGeometry();

    osg::ref_ptr<osg::Switch> modelNode = new osg::Switch;
    ConverterOSG scene(_converter->getGeomSettings());
    IfcMessageForwarder::install(scene);
    scene.convertToOSG(_converter->getShapeInputData(), modelNode);

    if (!_converter->getObjectsOutsideSpatialStructure().empty()) {
        osg::ref_ptr<osg::Switch> outside = new osg::Switch;
        outside->setName(OutsideName);
        scene.addNodes(_converter->getObjectsOutsideSpatialStructure(), outside);
        if (outside->getNumChildren() > 0) {
            modelNode->addChild(outside);
        }
    }

    osgUtil::Optimizer optimizer;
    optimizer.optimize(modelNode.get());

    ModelRecentring::recentreFarModel(*modelNode);

    _converter->clearInputCache();
    return modelNode;
}

osgDB::ReaderWriter::WriteResult ReaderWriterIFC::writeNode(const osg::Node&, const std::string& fileName,
                                                            const Options*) const
{
    return writeLastModel(fileName);
}

osgDB::ReaderWriter::WriteResult ReaderWriterIFC::writeObject(const osg::Object&, const std::string& fileName,
                                                              const Options*) const
{
    return writeLastModel(fileName);
}

osgDB::ReaderWriter::WriteResult ReaderWriterIFC::writeLastModel(const std::string& fileName) const
{
    // osgDB offers every write to each loaded writer in turn: a name of
    // another format is not ours, or the model read last would replace the
    // node the caller meant to save.
    if (!acceptsExtension(osgDB::getLowerCaseFileExtension(fileName))) {
        return WriteResult(WriteResult::FILE_NOT_HANDLED);
    }
    std::lock_guard<std::mutex> guard(_lock);
    try {
        _model->initFileHeader(wide(fileName));
        std::stringstream text;
        _writer->writeModelToStream(text, _model);

        std::ofstream out(osgDB::getSysTextCode(fileName));
        if (!out) {
            return WriteResult(WriteResult::ERROR_IN_WRITING_FILE);
        }
        out << text.str();
        out.close();
        if (!out) {
            return WriteResult(WriteResult::ERROR_IN_WRITING_FILE);
        }
        return WriteResult(WriteResult::FILE_SAVED);
    } catch (const std::exception& e) {
        return failedWrite(e.what());
    } catch (const std::string& text) {
        return failedWrite(text);
    } catch (const char* text) {
        return failedWrite(text ? text : "");
    } catch (...) {
        return WriteResult(WriteResult::ERROR_IN_WRITING_FILE);
    }
}
