// Fuzz target: scenario files, read and built into their entities, tracks
// and events as the scenario window does (without a map).
#include "FuzzSupport.h"

#include "ScenarioCtrDlg.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>
#include <cstring>

namespace {

// The section tags of scenario files come with the program's translation.
class SectionTags : public QTranslator
{
public:
    QString translate(const char*, const char* source, const char* = nullptr, int = -1) const override
    {
        if (std::strcmp(source, "[Scenario]") == 0)
            return QStringLiteral("[SCEN]");
        if (std::strcmp(source, "[Position]") == 0)
            return QStringLiteral("[POSI]");
        if (std::strcmp(source, "[Event]") == 0)
            return QStringLiteral("[EVNT]");
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quorvia_fuzz::setUp();
    quorvia_fuzz::guiApplication();
    static SectionTags* tags = [] {
        auto* t = new SectionTags;
        QCoreApplication::installTranslator(t);
        return t;
    }();
    (void)tags;
    const std::string path = quorvia_fuzz::scratchFile("input.scn", data, size);
    if (path.empty())
        return 0;
    ScenarioCtrDlg dialog(nullptr, nullptr, nullptr, nullptr);
    dialog.openScn(QString::fromStdString(path));
    return 0;
}
