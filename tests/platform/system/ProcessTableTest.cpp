// The process table finds and ends a process by its executable name.
#include "ProcessTable.h"
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A copy of sleep under a name no other process on the machine has.
QString uniqueSleeper(const QTemporaryDir& dir)
{
    // The process id in the name keeps parallel runs apart, so ending a process by this name
    // cannot hit another run's sleeper.
    const QString path = dir.path() + QString("/QvSleeper%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(QFile::copy("/bin/sleep", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    return path;
}

} // namespace

TEST(ProcessTable, SnapshotHoldsThisProgram)
{
    const qint64 self = QCoreApplication::applicationPid();
    bool found = false;
    for (const ProcessTable::Entry& e : ProcessTable::snapshot()) {
        found = found || e.pid == self;
    }
    EXPECT_TRUE(found);
}

TEST(ProcessTable, EndsTheNamedProcessIgnoringCaseAndExeSuffix)
{
    QTemporaryDir dir;
    const QString path = uniqueSleeper(dir);
    // The table is asked for the bare executable name, without its directory.
    const QString name = path.section('/', -1);
    QProcess child;
    // Sixty seconds keep the child alive through the lookups, far beyond the two-second wait
    // below, so an end within that wait comes from terminateByName.
    child.start(path, {"60"});
    ASSERT_TRUE(child.waitForStarted());

    struct Case
    {
        QString query;
        bool matches;
    } cases[] = {
        {name, true}, {name.toUpper(), true}, {name + ".exe", true}, {name + "X", false}, {QString(), false},
    };
    for (const Case& c : cases) {
        // Rows marked false only require that the child's id is not returned. The name with an
        // added X shows that a query merely beginning with the executable's name does not match.
        EXPECT_EQ(ProcessTable::findByName(c.query) == child.processId(), c.matches) << c.query.toStdString();
    }

    EXPECT_TRUE(ProcessTable::terminateByName(name + ".EXE"));
    // Waiting also collects the exited child, so no zombie entry is left for the next lookup to
    // find.
    EXPECT_TRUE(child.waitForFinished(2000));
    EXPECT_EQ(ProcessTable::findByName(name), 0);
    // Nothing left to end: reported as such, not as success.
    EXPECT_FALSE(ProcessTable::terminateByName(name));
    EXPECT_FALSE(ProcessTable::terminateByName(QString()));
}

TEST(SystemInfo, ArchitectureIsKnownAndBadLinksAreRefused)
{
    EXPECT_FALSE(SystemInfo::nativeArchitecture().isEmpty());
    EXPECT_EQ(SystemInfo::isNative64Bit(), sizeof(void*) == 8);
    EXPECT_FALSE(SystemInfo::shellOpen(QString()));
}
