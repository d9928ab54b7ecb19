// The pose sender's record, its step and its pacing worker.
#include "TestSupport.h"
#include "posecaster/MainWindow.h"
#include "posecaster/PosecasterForm.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUdpSocket>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using posecaster::MainWindow;

namespace {

// Only names the settings file; a test that never calls writeIni runs the window on missing
// settings. The window takes them when it is built, so writeIni has to come first.
class PosecasterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        iniPath = dir.filePath(QStringLiteral("Quorviafly.ini"));
    }

    void writeIni(const QByteArray& text) { quorvia_test::writeFile(iniPath, text); }

    QTemporaryDir dir;
    QString iniPath;
};

// Reads through the window's own offset, so the tests follow the record's layout instead of
// repeating it.
double lon(const QByteArray& r)
{
    return MainWindow::readDouble(r, MainWindow::LonOffset);
}
double lat(const QByteArray& r)
{
    return MainWindow::readDouble(r, MainWindow::LatOffset);
}

} // namespace

// The record and the form can differ: a longitude of 200.5 stays so in the record while its box
// stops at 180, and a port of 70000 becomes 65535 because the window reports the box's value. The
// period is not in the settings and keeps the form's 30.
TEST_F(PosecasterWindowTest, SettingsFillTheFormAndTheRecord)
{
    writeIni("[IP]\nport=70000\n[SixDegreesofFreedom]\norginLon=200.5\norginLat=30.25\norginHeight=1500\n"
             "orginHeading=45\norginPitch=3\norginRotate=-7\nrate=2\n[Airplane]\nnumber=3\n");
    MainWindow window(nullptr, iniPath);
    const QByteArray& r = window.record();
    ASSERT_EQ(r.size(), 88);
    // The aircraft number is a 32-bit little-endian integer in the first four bytes, whatever the
    // host's own byte order.
    EXPECT_EQ(qFromLittleEndian<qint32>(r.constData()), 3);
    // The record keeps the origin itself, the box shows it clamped.
    EXPECT_DOUBLE_EQ(lon(r), 200.5);
    EXPECT_DOUBLE_EQ(window.form()->longSpinBox->value(), 180.0);
    EXPECT_DOUBLE_EQ(lat(r), 30.25);
    EXPECT_DOUBLE_EQ(window.form()->altSpinBox->value(), 1500.0);
    EXPECT_DOUBLE_EQ(window.form()->headingSpinBox->value(), 45.0);
    EXPECT_EQ(window.port(), 65535); // clamped by the spin box
    EXPECT_DOUBLE_EQ(window.rate(), 2.0);
    EXPECT_EQ(window.period(), 30);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvia UDP飞行数据模拟发送"));
    EXPECT_EQ(window.size(), QSize(439, 315));
    // Bytes 4 to 7 follow the number and bytes 81 to 87 follow the time text's NUL at 80. They
    // carry no data and must be zero rather than leftover memory.
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(r[i], '\0') << i;
    for (int i = 81; i < 88; ++i)
        EXPECT_EQ(r[i], '\0') << i;
}

// The file does not exist, and the window must still open with a whole record of zeros.
TEST_F(PosecasterWindowTest, MissingSettingsGiveZeros)
{
    MainWindow window(nullptr, dir.filePath(QStringLiteral("none.ini")));
    EXPECT_EQ(window.port(), 0);
    EXPECT_DOUBLE_EQ(window.rate(), 0.0);
    EXPECT_EQ(qFromLittleEndian<qint32>(window.record().constData()), 0);
    EXPECT_DOUBLE_EQ(lon(window.record()), 0.0);
}

// The id field runs from byte 56 to 73: 17 characters and a NUL. A longer id such as the
// 23-character one is cut, never written on into the time text at 74.
TEST(PosecasterRecord, SenderIdIsCutTo17CharactersWithNulAt73)
{
    struct Case
    {
        QString id;
        QByteArray stored;
    } cases[] = {
        {QStringLiteral("AA:BB:CC:DD:EE:FF"), "AA:BB:CC:DD:EE:FF"},
        {QStringLiteral("AA:BB:CC:DD:EE:FF:00:11"), "AA:BB:CC:DD:EE:FF"},
        {QString(), ""},
        {QStringLiteral("12:34"), "12:34"},
    };
    for (const Case& c : cases) {
        // Filled with 0x7f so that an untouched byte can be told from a written one; the
        // neighbours 55 and 74 must keep it.
        QByteArray r(88, '\x7f');
        MainWindow::writeSenderId(r, c.id);
        // Built from a plain char pointer, the array ends at the first NUL, just as a receiver
        // would read the id.
        EXPECT_EQ(QByteArray(r.constData() + 56), c.stored) << c.id.toStdString();
        EXPECT_EQ(r[73], '\0');
        EXPECT_EQ(r[55], '\x7f');
        EXPECT_EQ(r[74], '\x7f');
    }
}

// Six characters fill bytes 74 to 79 and the NUL takes byte 80, so the id's terminator at 73 and
// the tail from 81 on stay as they were.
TEST(PosecasterRecord, TimeTextAtOffset74WithNulAt80)
{
    QByteArray r(88, '\x7f');
    MainWindow::writeTimeText(r, QStringLiteral("07.045"));
    // The explicit length of 7 brings the NUL into the comparison; without it the expected text
    // would be only six bytes long.
    EXPECT_EQ(r.mid(74, 7), QByteArray("07.045\0", 7));
    EXPECT_EQ(r[73], '\x7f');
    EXPECT_EQ(r[81], '\x7f');
}

// A step adds sin(heading) * rate * 1e-6 to the longitude and cos(heading) * 6e-6 to the latitude,
// so the rate acts on the longitude alone. Heading 0 moves 6e-6 north at rate 0 and at rate 5
// alike; heading 90 at rate 4 moves 4e-6 east.
TEST(PosecasterRecord, StepTable)
{
    struct Case
    {
        double heading, rate, dLon, dLat;
    } cases[] = {
        {0, 0, 0, 6e-6},
        {0, 5, 0, 6e-6},
        {90, 0, 0, std::cos(90 * 3.1415926 / 180) * 6e-6},
        {90, 4, std::sin(90 * 3.1415926 / 180) * 4e-6, std::cos(90 * 3.1415926 / 180) * 6e-6},
        {180, 1, std::sin(3.1415926) * 1e-6, -6e-6},
    };
    for (const Case& c : cases) {
        QByteArray r(88, '\0');
        // Different starting values, so that longitude and latitude swapped by mistake would not
        // pass.
        MainWindow::writeDouble(r, MainWindow::LonOffset, 10);
        MainWindow::writeDouble(r, MainWindow::LatOffset, 20);
        MainWindow::writeDouble(r, MainWindow::HeadingOffset, c.heading);
        MainWindow::stepRecord(r, c.rate);
        EXPECT_NEAR(lon(r) - 10, c.dLon, 1e-15) << c.heading << " " << c.rate;
        EXPECT_NEAR(lat(r) - 20, c.dLat, 1e-15) << c.heading << " " << c.rate;
    }
    // The truncated constant is used, so the sine of 180 degrees is not zero.
    QByteArray r(88, '\0');
    // The rate of 1e6 cancels the factor 1e-6, and the longitude starts at 0, so the result is the
    // sine itself: about 5.4e-8, where a full-precision pi would give about 1e-16.
    MainWindow::writeDouble(r, MainWindow::HeadingOffset, 180);
    MainWindow::stepRecord(r, 1e6);
    EXPECT_DOUBLE_EQ(lon(r), std::sin(3.1415926));
}

// sendData first steps the record with the heading it already holds and then copies the form's
// heading and height into it. A new heading is therefore sent at once but turns the path only from
// the next datagram on.
TEST_F(PosecasterWindowTest, SendStepsWithTheHeadingSentLastTime)
{
    writeIni("[SixDegreesofFreedom]\norginLon=100\norginLat=40\nrate=3\n");
    MainWindow window(nullptr, iniPath);
    window.sendData(); // not sending: nothing happens
    EXPECT_EQ(window.sentCount(), 0);
    EXPECT_DOUBLE_EQ(lat(window.record()), 40.0);

    // With nearly 1000 seconds between datagrams, the worker sends its first one and then waits,
    // so every later step comes from a direct sendData call and can be counted.
    window.form()->periodSpinBox->setValue(999999); // the worker sends nothing of its own here
    QTest::mouseClick(window.form()->sendPushButton, Qt::LeftButton);
    ASSERT_TRUE(window.isSending());
    EXPECT_EQ(window.form()->sendPushButton->text(), QStringLiteral("停止"));

    // The worker's first datagram steps north by 6e-6.
    QTRY_COMPARE_WITH_TIMEOUT(window.sentCount(), 1, 5000);
    EXPECT_NEAR(lat(window.record()), 40 + 6e-6, 1e-12);
    EXPECT_DOUBLE_EQ(lon(window.record()), 100.0);

    // Set between two sends; the next step still goes north, from 40.000006 to 40.000012, and only
    // the one after it goes east.
    window.form()->headingSpinBox->setValue(90);
    window.form()->altSpinBox->setValue(250);
    const int before = window.sentCount();
    window.sendData();
    // Still north: the step uses the heading sent last time.
    EXPECT_NEAR(lat(window.record()), 40 + 12e-6, 1e-12);
    EXPECT_DOUBLE_EQ(lon(window.record()), 100.0);
    EXPECT_DOUBLE_EQ(MainWindow::readDouble(window.record(), MainWindow::HeadingOffset), 90.0);
    EXPECT_DOUBLE_EQ(MainWindow::readDouble(window.record(), MainWindow::HeightOffset), 250.0);
    // The latitude box is brought up to the record after each send; its six decimals are just
    // enough to show the step.
    EXPECT_NEAR(window.form()->latSpinBox->value(), 40.000012, 1e-9);
    window.sendData();
    // One step east at rate 3 is 3e-6 degrees; the earlier steps left the longitude at exactly
    // 100, because the sine of heading 0 is 0.
    EXPECT_NEAR(lon(window.record()), 100 + std::sin(90 * 3.1415926 / 180) * 3e-6, 1e-12);
    EXPECT_GE(window.sentCount(), before + 2);
    // The time text starts at byte 74, so its point, the third character, is at 76 and its NUL at
    // 80.
    EXPECT_EQ(window.record()[80], '\0');
    EXPECT_EQ(window.record()[76], '.');

    // An edit of the position boxes never moves the aircraft; a reset does.
    window.form()->latSpinBox->setValue(0);
    // The step works on the record's own latitude and not on the box, so the 0 typed there is
    // overwritten instead of moving the aircraft to the equator.
    window.sendData();
    EXPECT_GT(lat(window.record()), 40.0);
    QTest::mouseClick(window.form()->resetPushButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(lat(window.record()), 40.0);
    EXPECT_DOUBLE_EQ(lon(window.record()), 100.0);
}

// The worker has to wait in a way that can be woken. If it slept through its period, stopping or
// restarting would block or lag for up to the 10 seconds set here.
TEST_F(PosecasterWindowTest, WorkerPacesAndStopDuringALongPeriodReturnsAtOnce)
{
    MainWindow window(nullptr, iniPath);
    window.form()->periodSpinBox->setValue(10);
    QTest::mouseClick(window.form()->sendPushButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.sentCount() >= 3, 5000);

    window.form()->periodSpinBox->setValue(10000);
    EXPECT_EQ(window.period(), 10000);
    // Wait for a datagram of the long period, then stop in the middle of it.
    const int count = window.sentCount();
    QTRY_VERIFY_WITH_TIMEOUT(window.sentCount() > count, 5000);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.form()->sendPushButton, Qt::LeftButton);
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_FALSE(window.isSending());
    EXPECT_EQ(window.form()->sendPushButton->text(), QStringLiteral("启动"));
    // The count is taken after the stop and must hold for 100 ms while events run, so a datagram
    // already on its way from the worker is not sent late.
    const int stopped = window.sentCount();
    QTest::qWait(100);
    EXPECT_EQ(window.sentCount(), stopped);

    // Started again: the worker leaves its wait at once, not after 10 s.
    QTest::mouseClick(window.form()->sendPushButton, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.sentCount() > stopped, 2000);
}

// The window is destroyed while its worker has almost 1000 seconds left to wait. The destructor
// must wake and end the worker, or closing the program would hang for that time.
TEST_F(PosecasterWindowTest, ClosingDuringALongPeriodIsQuick)
{
    auto window = std::make_unique<MainWindow>(nullptr, iniPath);
    window->form()->periodSpinBox->setValue(999999);
    QTest::mouseClick(window->form()->sendPushButton, Qt::LeftButton);
    // The first datagram shows that the worker runs and has its long wait ahead; closing earlier
    // might test nothing but the start.
    QTRY_VERIFY_WITH_TIMEOUT(window->sentCount() == 1, 5000);
    QElapsedTimer timer;
    timer.start();
    window.reset();
    EXPECT_LT(timer.elapsed(), 500);
}

TEST_F(PosecasterWindowTest, RecordsAreBroadcastToThePort)
{
    QUdpSocket receiver;
    // Port 0 lets the system choose a free port, which then goes into the settings before the
    // window reads them.
    ASSERT_TRUE(receiver.bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::ShareAddress));
    writeIni(QByteArray("[IP]\nport=") + QByteArray::number(receiver.localPort()) + "\n");
    MainWindow window(nullptr, iniPath);
    window.form()->periodSpinBox->setValue(20);
    QTest::mouseClick(window.form()->sendPushButton, Qt::LeftButton);
    // Handles events while waiting, which the sending window needs. Some hosts don't loop
    // broadcasts back, so silence skips the test instead of failing it.
    const bool received = QTest::qWaitFor([&] { return receiver.hasPendingDatagrams(); }, 2000);
    if (!received)
        GTEST_SKIP() << "this host does not deliver broadcasts to itself";
    QByteArray datagram(int(receiver.pendingDatagramSize()), '\0');
    receiver.readDatagram(datagram.data(), datagram.size());
    ASSERT_EQ(datagram.size(), 88);
    // Only the id field is compared: position and time change with each datagram, and the window
    // may have sent another one since.
    EXPECT_EQ(datagram.mid(56, 18), window.record().mid(56, 18));
}

TEST(PosecasterWindow, ItsCatalogueGivesEnglishTexts)
{
    // Needed when the resource is linked in from a static library, where it would not register by
    // itself. The macro has to be used outside any namespace.
    Q_INIT_RESOURCE(posecaster_lang);
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/lang/posecaster_en.qm")));
    QCoreApplication::installTranslator(&english);
    {
        // The translator is in place before the window is built, as the texts are translated then,
        // and the inner block ends the window before the translator is removed.
        QTemporaryDir dir;
        posecaster::MainWindow window(nullptr, dir.filePath("none.ini"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvia UDP flight data sender"));
        EXPECT_EQ(window.form()->sendPushButton->text(), QStringLiteral("Start"));
        // The button's text is set anew on each click, so both of its texts need an entry in the
        // catalogue.
        window.form()->sendPushButton->click();
        EXPECT_EQ(window.form()->sendPushButton->text(), QStringLiteral("Stop"));
        window.form()->sendPushButton->click();
    }
    QCoreApplication::removeTranslator(&english);
}

// Checks the form in two ways: the limits of each number box, then the geometry of the shown
// window, where each pair of controls is tested for overlap.
TEST_F(PosecasterWindowTest, TheFormsControlsKeepTheirRangesAndLieApartInsideTheWindow)
{
    MainWindow window(nullptr, dir.filePath(QStringLiteral("none.ini")));
    const struct
    {
        const char* name;
        double minimum, maximum;
        int decimals;
        double step;
    } boxes[] = {
        {"longSpinBox", -180, 180, 6, 1},        {"latSpinBox", -90, 90, 6, 1},
        {"altSpinBox", -99999, 99999999, 2, 10}, {"headingSpinBox", -360, 360, 2, 1},
        {"pitchSpinBox", -180, 180, 2, 1},       {"rotateSpinBox", -360, 360, 2, 1},
        {"portSpinBox", 0, 65535, 0, 1},         {"periodSpinBox", 1, 999999, 0, 1},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        // Found by object name, so a renamed control fails here. Port and period are double boxes
        // too, with no decimals.
        auto* box = window.findChild<QDoubleSpinBox*>(b.name);
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->minimum(), b.minimum);
        EXPECT_DOUBLE_EQ(box->maximum(), b.maximum);
        EXPECT_EQ(box->decimals(), b.decimals);
        EXPECT_DOUBLE_EQ(box->singleStep(), b.step);
    }
    EXPECT_DOUBLE_EQ(window.form()->periodSpinBox->value(), 30.0);
    auto* ip = window.findChild<QLineEdit*>("ipLineEdit");
    ASSERT_NE(ip, nullptr);
    EXPECT_FALSE(ip->isEnabled());
    EXPECT_TRUE(ip->isReadOnly());
    EXPECT_EQ(ip->text(), QStringLiteral("广播发送"));
    EXPECT_EQ(window.findChild<QGroupBox*>("groupBox")->title(), QStringLiteral("六自由度"));
    EXPECT_EQ(window.findChild<QGroupBox*>("groupBox_2")->title(), QStringLiteral("发送控制"));

    // The window is shown before anything is measured, because layouts give the controls their
    // final places only then.
    const QSize frame = quorvia_test::showAndPicture(window, "Posecaster");
    EXPECT_LE(frame.width(), 1600);
    EXPECT_LE(frame.height(), 1000);
    // Every control shows at a size of its own, inside the window and over no other.
    QList<QWidget*> controls;
    for (QWidget* w : window.centralWidget()->findChildren<QWidget*>()) {
        // A spin box's own line edit is part of the box.
        if (w->parentWidget()->inherits("QAbstractSpinBox")) {
            continue;
        }
        // Group boxes are left out: they enclose the other controls and would count as overlapping
        // them.
        if (w->isVisibleTo(&window) && (w->inherits("QLabel") || w->inherits("QAbstractButton") ||
                                        w->inherits("QLineEdit") || w->inherits("QAbstractSpinBox"))) {
            controls << w;
        }
    }
    EXPECT_EQ(controls.size(), 27); // 16 captions and units, 9 fields, 2 buttons
    for (int i = 0; i < controls.size(); ++i) {
        // Controls have different parents, so their corners are mapped to the window before they
        // can be compared.
        const QRect r(controls[i]->mapTo(&window, QPoint(0, 0)), controls[i]->size());
        EXPECT_FALSE(r.isEmpty()) << controls[i]->objectName().toStdString();
        EXPECT_TRUE(window.rect().contains(r)) << controls[i]->objectName().toStdString();
        // Looks only at earlier controls, so each pair is tested once: 27 * 26 / 2 = 351 pairs.
        // Rectangles that merely touch share no pixel and pass.
        for (int j = 0; j < i; ++j) {
            const QRect other(controls[j]->mapTo(&window, QPoint(0, 0)), controls[j]->size());
            EXPECT_FALSE(r.intersects(other))
                << controls[i]->objectName().toStdString() << " over " << controls[j]->objectName().toStdString();
        }
    }
}

// The window's English catalogue, installed while it lives.
struct EnglishCatalogue
{
    EnglishCatalogue()
    {
        Q_INIT_RESOURCE(posecaster_lang);
        loaded = english.load(QStringLiteral(":/lang/posecaster_en.qm"));
        QCoreApplication::installTranslator(&english);
    }
    // Runs even when a fatal assertion leaves the test early, so the English texts never reach the
    // tests that expect Chinese ones.
    ~EnglishCatalogue() { QCoreApplication::removeTranslator(&english); }
    QTranslator english;
    // Kept for the test to check, since gtest's fatal assertions can't be used in a constructor.
    bool loaded = false;
};

TEST(PosecasterWindow, ItsCatalogueLeavesNoChineseTextInTheWindow)
{
    // Declared before the window, so it is installed when the texts are set and is still there
    // when the window goes.
    EnglishCatalogue catalogue;
    ASSERT_TRUE(catalogue.loaded);
    QTemporaryDir dir;
    posecaster::MainWindow window(nullptr, dir.filePath("none.ini"));
    EXPECT_EQ(window.form()->groupBox->title(), QStringLiteral("Six degrees of freedom"));
    EXPECT_EQ(window.form()->resetPushButton->text(), QStringLiteral("Reset"));
    QStringList texts{window.windowTitle(), window.form()->groupBox->title(), window.form()->groupBox_2->title(),
                      window.form()->ipLineEdit->text()};
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        texts << button->text();
    // Four texts named above, 17 labels and 2 buttons. The lower bound keeps the loop below from
    // passing on an almost empty list.
    EXPECT_GE(texts.size(), 4 + 17 + 2);
    for (const QString& text : texts) {
        // The range is the main block of Chinese characters; full-width punctuation lies outside
        // it and is not reported.
        const bool chinese = std::any_of(text.begin(), text.end(),
                                         [](QChar c) { return c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff; });
        EXPECT_FALSE(chinese) << text.toStdString();
    }
}
