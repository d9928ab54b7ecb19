#pragma once
// Shared pieces of the scenario tests: a translator answering the section
// tags, a dialog that opens its protected parts to the tests, a scenario file
// writer and a clock that drives the entities' path callbacks.
#include "ScenarioCtrDlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTranslator>
#include <osg/FrameStamp>
#include <osgUtil/UpdateVisitor>
#include <string>

namespace scenario_test {

// The tags these tests write files with.
constexpr const char* kScenarioTag = "[SCEN]";
constexpr const char* kPositionTag = "[POSI]";
constexpr const char* kEventTag = "[EVNT]";

class TagTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "ScenarioCtrDlg") != 0) {
            return QString();
        }
        if (qstrcmp(source, "[Scenario]") == 0) {
            return QString::fromLatin1(kScenarioTag);
        }
        if (qstrcmp(source, "[Position]") == 0) {
            return QString::fromLatin1(kPositionTag);
        }
        if (qstrcmp(source, "[Event]") == 0) {
            return QString::fromLatin1(kEventTag);
        }
        return QString();
    }
    bool isEmpty() const override { return false; }
};

class Dialog : public ScenarioCtrDlg
{
public:
    Dialog() : ScenarioCtrDlg(nullptr, nullptr, nullptr, nullptr) {}
    using ScenarioCtrDlg::addOrRemoveTrackLine;
    using ScenarioCtrDlg::entityTable;
    using ScenarioCtrDlg::eventRecords;
    using ScenarioCtrDlg::lastEventSecond;
    using ScenarioCtrDlg::mapSRS2d;
    using ScenarioCtrDlg::mapSRS3d;
    using ScenarioCtrDlg::modelCache;
    using ScenarioCtrDlg::placeSample;
    using ScenarioCtrDlg::positionRecords;
    using ScenarioCtrDlg::scenarioHeader;
    using ScenarioCtrDlg::sinkDepths;
    using ScenarioCtrDlg::sinkFlags;

    commonFunc::_tagBseInfo* entity(const std::string& name)
    {
        auto it = entityTable.find(name);
        return it == entityTable.end() ? nullptr : it->second;
    }
    QString chosen;

    // Controls of the form by object name.
    QString text(const char* name) { return findChild<QLabel*>(name)->text(); }
    QProgressBar* progressBar() { return findChild<QProgressBar*>("progressBar"); }
    QCheckBox* checkBox(const char* name) { return findChild<QCheckBox*>(name); }
    QSlider* slider(const char* name) { return findChild<QSlider*>(name); }
    QRadioButton* radio(const char* name) { return findChild<QRadioButton*>(name); }

protected:
    QString chooseScenarioFile(const QString&) override { return chosen; }
};

// Writes lines (each ended by "\r\n" when crlf) into a file of the folder.
inline QString writeScenario(const QTemporaryDir& dir, const std::string& text, const char* name = "scn.txt")
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.data(), qint64(text.size()));
    return path;
}

// "[POSI]t||name||side||lon||lat||alt||h||p||r||0||type"
inline std::string position(double t, const std::string& name, const char* side, double lon, double lat, double alt,
                            const std::string& type, double heading = 0.0)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s%g||%s||%s||%.6f||%.6f||%.1f||%g||0||0||0||%s\n", kPositionTag, t, name.c_str(),
                  side, lon, lat, alt, heading, type.c_str());
    return buf;
}

inline std::string event(double t, const char* kind, const std::string& entity, const std::string& target = "x")
{
    return std::string(kEventTag) + std::to_string(t) + "||" + kind + "||" + entity + "||" + target + "\n";
}

// Runs the update traversal of both scenario groups at a reference time.
class Clock
{
public:
    explicit Clock(ScenarioCtrDlg& dlg) : dlg(dlg), stamp(new osg::FrameStamp) {}
    void at(double seconds)
    {
        stamp->setSimulationTime(seconds);
        stamp->setReferenceTime(seconds);
        stamp->setFrameNumber(++frame);
        osgUtil::UpdateVisitor uv;
        uv.setFrameStamp(stamp.get());
        uv.setTraversalNumber(frame);
        dlg.group3d()->accept(uv);
        dlg.group2d()->accept(uv);
    }
    // A frame followed by a tick of the playback.
    void tick(double seconds)
    {
        at(seconds);
        dlg.updateScenario();
    }

private:
    ScenarioCtrDlg& dlg;
    osg::ref_ptr<osg::FrameStamp> stamp;
    unsigned frame = 0;
};

} // namespace scenario_test
