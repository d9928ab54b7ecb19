// The command object's conversion and utility tools: a new dialog each time
// under the dock's content widget at its point (530, 5); the place search
// modeless and connected to the dock, the others modal.
#include "HandleSolts.h"
#include "LocationDlg.h"
#include "OsgConvDlg.h"
#include "SceneFixture.h"
#include "ScreenPlacement.h"
#include "VectorCuttingDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

// Calls the command object's slots by name on an empty scene and examines the dialogs that appear.
// A modal dialog blocks the call, so a timer queued beforehand inspects and closes it from within
// the dialog's own event loop; the modeless ones are examined after the call has returned. The
// scene must be bound before the command object is made, and that object must go before the base
// fixture takes down what it points to.
class HandleSoltsConvertTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        makeScene({});
        bind();
        m_view = new osgViewer::View;
        // Away from the screen's origin, so a position left in dock coordinates would not match.
        m_dock->move(100, 50);
        m_commands = std::make_unique<HandleSolts>(&m_app, m_view.get(), m_dock.get(), &m_window);
    }
    void TearDown() override
    {
        m_commands.reset();
        SceneFixture::TearDown();
    }
    // False means that no slot of that name could be invoked; true says nothing about what the
    // slot did.
    bool run(const char* slot) { return QMetaObject::invokeMethod(m_commands.get(), slot); }

    QTemporaryDir m_settings;
    QMainWindow m_window;
    osg::ref_ptr<osgViewer::View> m_view;
    std::unique_ptr<HandleSolts> m_commands;
};

TEST_F(HandleSoltsConvertTest, TheToolsRunModallyBesideTheDockAndLiveOnUnderIt)
{
    const struct
    {
        const char* slot;
        const char* firstFormat; // null: the cutting tool
    } cases[] = {{"on_modelConv", "flt"}, {"on_imageConv", "jpg"}, {"on_vectorCutting", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        QWidget* seen = nullptr;
        QPoint pos;
        QString format;
        // Queued before the slot runs. The captured locals stay valid because the slot returns
        // only after the dialog has closed.
        QTimer::singleShot(0, [&] {
            seen = QApplication::activeModalWidget();
            if (seen) {
                pos = seen->pos();
                if (auto* box = seen->findChild<QComboBox*>(QStringLiteral("formatComboBox"))) {
                    format = box->itemText(0);
                }
                // Without this the modal loop would go on and run() would not return.
                seen->close();
            }
        });
        ASSERT_TRUE(run(c.slot));
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->parentWidget(), m_dock->widget());
        EXPECT_EQ(pos, quorvia_test::onScreen(seen, m_dock->mapToGlobal(QPoint(530, 5))));
        if (c.firstFormat) {
            EXPECT_NE(qobject_cast<OsgConvDlg*>(seen), nullptr);
            EXPECT_EQ(format.toStdString(), c.firstFormat);
        } else {
            EXPECT_NE(qobject_cast<VectorCuttingDlg*>(seen), nullptr);
        }
    }
    // Closed, not freed: each command made a fresh dialog.
    EXPECT_EQ(m_dock->widget()->findChildren<OsgConvDlg*>().size(), 2);
    EXPECT_EQ(m_dock->widget()->findChildren<VectorCuttingDlg*>().size(), 1);
}

TEST_F(HandleSoltsConvertTest, EachPlaceSearchIsANewModelessDialogConnectedToTheDock)
{
    ASSERT_TRUE(run("on_location"));
    ASSERT_TRUE(run("on_location"));
    const QList<LocationDlg*> dialogs = m_dock->widget()->findChildren<LocationDlg*>();
    ASSERT_EQ(dialogs.size(), 2);
    for (LocationDlg* dialog : dialogs) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        EXPECT_EQ(dialog->pos(), quorvia_test::onScreen(dialog, m_dock->mapToGlobal(QPoint(530, 5))));
        // true only when the connection was there
        EXPECT_TRUE(
            QObject::disconnect(dialog, &LocationDlg::sentPlaceNode, m_dock.get(), &SceneWidget::on_recPlaceNode));
    }
}
