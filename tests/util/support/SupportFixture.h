#pragma once
// A temporary program folder for the main settings file, and a chosen
// application name, both restored when the fixture ends.
#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ProgramFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the application name for the rest of the test.
    void setApplicationName(const QString& name);
    QString folder() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_savedName;
};

// Collects the Qt messages written while it lives.
class MessageCatcher
{
public:
    MessageCatcher();
    ~MessageCatcher();
    QStringList messages() const;
    bool contains(const QString& text) const;
};
