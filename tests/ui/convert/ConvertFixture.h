#pragma once
// The settings stores of the conversion dialogs redirected into a temporary
// folder for the length of a test, and the outside tools (gdalinfo, ogrinfo,
// sqlite3) that check what a conversion wrote.
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ConvertFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QTemporaryDir m_dir;

public:
    // The standard output of a tool run on a file, or "exit N: <errors>"
    // when it fails (also when it is missing or takes longer than 60 s).
    static QString tool(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            return QString("exit %1: %2%3")
                .arg(process.exitCode())
                .arg(process.errorString(), QString::fromUtf8(process.readAllStandardError()));
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }
    // One answer of sqlite3 to a query on a store, trimmed.
    static QString sqlite(const QString& store, const QString& query)
    {
        return tool("sqlite3", {store, query}).trimmed();
    }
};
