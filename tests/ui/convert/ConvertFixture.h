#pragma once
// The settings stores of the conversion dialogs redirected into a temporary
// folder for the length of a test.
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
};
