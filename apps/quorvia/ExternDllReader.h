#pragma once
// Stands in for the outside VAPS XT runtime's reader of ".externdll" display
// files: a readable file gives a placeholder node named after the display, a
// missing one fails. Real displays are not shown by this build.
#include <osgDB/ReaderWriter>

class ExternDllReader : public osgDB::ReaderWriter
{
public:
    ExternDllReader();
    const char* className() const override { return "VAPS XT display placeholder"; }
    ReadResult readNode(const std::string& file, const osgDB::Options* options) const override;

    // Registers one reader with osgDB (later calls do nothing).
    static void install();
};
