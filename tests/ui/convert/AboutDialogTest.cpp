/*
 * Builds the about box, compares its labels with the application version and the dialog's own
 * support address, and closes it through its button.
 */
#include "AboutDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <gtest/gtest.h>

TEST(AboutDialog, VersionLabelJoinsProductVersionAndWordSize)
{
    const QString old = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("3.2"));
    AboutDialog dialog;
    // The version is put back before the first assertion, since a failed one would leave the test
    // and keep 3.2 for later tests. The label must therefore take its text while the dialog is
    // built.
    QCoreApplication::setApplicationVersion(old);
    auto* version = dialog.findChild<QLabel*>(QStringLiteral("_versionlabel"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Quorvia3.2_64bit"));
    auto* url = dialog.findChild<QLabel*>(QStringLiteral("label_url"));
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->openExternalLinks());
    EXPECT_TRUE(url->text().contains(QStringLiteral("href=\"") + AboutDialog::supportUrl() + "\""));
    EXPECT_TRUE(url->text().endsWith(QStringLiteral("</span></a></p></body></html>")));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("label_emil"))->text(), AboutDialog::supportMail());
    EXPECT_TRUE(AboutDialog::supportMail().contains('@'));
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("label_copyright"))->text().isEmpty());
}

TEST(AboutDialog, OkClosesTheBox)
{
    AboutDialog dialog;
    // Shown first, as a dialog never shown would pass the last check without any click.
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}
