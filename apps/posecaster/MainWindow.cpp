/*
 * Keeps one pose record and changes it in place for each datagram. sendData(), paced by the
 * worker, moves the position along the record's heading, copies height and angles from the form,
 * stamps the time and broadcasts the bytes. The position therefore lives in the record and is
 * merely shown in the form, while height and angles live in the form. The constructor loads the
 * settings before it creates worker and socket, because those take their period and port from the
 * form.
 */
#include "MainWindow.h"

#include "PosecasterForm.h"
#include "WorkThread.h"
// The flight library's worker of the same name holds the sender identity rule.
#include "../../util/flight/WorkThread.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTime>
#include <QUdpSocket>
#include <QtEndian>
#include <QtMath>
#include <cmath>
#include <cstring>

namespace posecaster {

// The record gets its full size, filled with zeros, right here; the write helpers use fixed
// offsets and do not check the length.
MainWindow::MainWindow(QWidget* parent, const QString& settingsPath)
    : QMainWindow(parent), form_(new PosecasterForm), settingsPath_(settingsPath), record_(RecordSize, '\0')
{
    form_->setupUi(this);
    form_->periodSpinBox->setMinimum(1);
    form_->statusBar->addPermanentWidget(
        new QLabel(QCoreApplication::translate("Posecaster", "广播位姿记录，每条 88 字节"), this));
    // The fixed-size hint alone means nothing outside Windows: keep a normal
    // window with its title and fix its size.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(439, 315);
    setWindowTitle(QCoreApplication::translate("Posecaster", "Quorvia UDP飞行数据模拟发送"));
    loadSettings();
    initThread();
    initSocket();
    initSenderId();
}

MainWindow::~MainWindow()
{
    sending_ = false;
    worker_->requestStop();
    // The worker was given this window, so it has to be finished before it and the form are
    // deleted.
    worker_->wait();
    delete worker_;
    delete form_;
}

int MainWindow::period() const
{
    return worker_->period();
}

double MainWindow::readDouble(const QByteArray& record, int offset)
{
    return qFromLittleEndian<double>(record.constData() + offset);
}

void MainWindow::writeDouble(QByteArray& record, int offset, double value)
{
    qToLittleEndian<double>(value, record.data() + offset);
}

void MainWindow::writeSenderId(QByteArray& record, const QString& id)
{
    const QByteArray text = id.left(IdLength).toLatin1();
    // Clearing all 18 bytes (56 to 73) removes the rest of a longer earlier id. The text is cut to
    // 17 characters, so the last byte stays NUL.
    std::memset(record.data() + IdOffset, 0, IdLength + 1);
    std::memcpy(record.data() + IdOffset, text.constData(), size_t(text.size()));
}

void MainWindow::writeTimeText(QByteArray& record, const QString& text)
{
    const QByteArray bytes = text.toLatin1().left(TimeEnd - TimeOffset);
    // Clears bytes 74 to 80: a text such as "05.123" fills 74 to 79 and leaves the NUL at 80.
    // Longer text is cut to six bytes.
    std::memset(record.data() + TimeOffset, 0, TimeEnd - TimeOffset + 1);
    std::memcpy(record.data() + TimeOffset, bytes.constData(), size_t(bytes.size()));
}

void MainWindow::stepRecord(QByteArray& record, double rate)
{
    // The heading of the previous datagram decides the step; the constant
    // below is the one peers use, not full-precision pi.
    const double a = readDouble(record, HeadingOffset) * 3.1415926 / 180;
    // Steps are in degrees. With heading 90 and rate 6 the longitude grows by 6e-6 and the
    // latitude hardly changes; with heading 0 the latitude grows by 6e-6 and the longitude stays.
    writeDouble(record, LonOffset, readDouble(record, LonOffset) + std::sin(a) * (rate * 1e-6));
    writeDouble(record, LatOffset, readDouble(record, LatOffset) + std::cos(a) * 6e-6);
}

QString MainWindow::getHostMAC()
{
    return ::WorkThread::getHostMAC();
}

void MainWindow::sendData()
{
    if (!sending_)
        return;
    // Comes before the heading is copied from the form, so a new heading bends the path one
    // datagram later. The first datagram steps due north, as the record's heading is still zero
    // then.
    stepRecord(record_, rate_);
    writeDouble(record_, HeightOffset, form_->altSpinBox->value());
    writeDouble(record_, HeadingOffset, form_->headingSpinBox->value());
    writeDouble(record_, PitchOffset, form_->pitchSpinBox->value());
    writeDouble(record_, RollOffset, form_->rotateSpinBox->value());
    // The form gets a copy rounded to its six decimals; the next step starts from the record, so
    // the rounding does not add up. A value typed into these two boxes is overwritten here.
    form_->longSpinBox->setValue(readDouble(record_, LonOffset));
    form_->latSpinBox->setValue(readDouble(record_, LatOffset));
    writeTimeText(record_, QTime::currentTime().toString(QStringLiteral("ss.zzz")));
    socket_->writeDatagram(record_, QHostAddress::Broadcast, port_);
    ++sent_;
}

void MainWindow::on_resetPushButton_clicked()
{
    resetToOrigin();
}

void MainWindow::on_sendPushButton_clicked()
{
    sending_ = !sending_;
    // The worker is woken, never waited for: a stop during a long period
    // returns at once, and queued calls find sending off.
    worker_->setSending(sending_);
    form_->sendPushButton->setText(sending_ ? QCoreApplication::translate("Posecaster", "停止")
                                            : QCoreApplication::translate("Posecaster", "启动"));
}

void MainWindow::on_periodSpinBox_valueChanged(double value)
{
    // worker_ is null until initThread(), which reads the box itself, so a change made before that
    // is not lost.
    if (worker_)
        worker_->setPeriod(int(value));
}

void MainWindow::on_portSpinBox_valueChanged(double value)
{
    // The box is limited to 0 to 65535, so the narrowing to 16 bits loses nothing.
    port_ = quint16(int(value));
}

void MainWindow::loadSettings()
{
    const QString path = settingsPath_.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/../data/system/Quorviafly.ini")
                             : settingsPath_;
    // A missing file or key is no error: its value reads as 0, which gives port 0 and an origin of
    // zeros.
    QSettings settings(path, QSettings::IniFormat);
    form_->portSpinBox->setValue(settings.value(QStringLiteral("IP/port")).toDouble());
    origin_[0] = settings.value(QStringLiteral("SixDegreesofFreedom/orginLon")).toDouble();
    origin_[1] = settings.value(QStringLiteral("SixDegreesofFreedom/orginLat")).toDouble();
    origin_[2] = settings.value(QStringLiteral("SixDegreesofFreedom/orginHeight")).toDouble();
    origin_[3] = settings.value(QStringLiteral("SixDegreesofFreedom/orginHeading")).toDouble();
    origin_[4] = settings.value(QStringLiteral("SixDegreesofFreedom/orginPitch")).toDouble();
    origin_[5] = settings.value(QStringLiteral("SixDegreesofFreedom/orginRotate")).toDouble();
    rate_ = settings.value(QStringLiteral("SixDegreesofFreedom/rate")).toDouble();
    qToLittleEndian<qint32>(settings.value(QStringLiteral("Airplane/number")).toInt(), record_.data() + TypeOffset);
    // Has to follow the reads above, since it copies origin_ into the form and the record.
    resetToOrigin();
}

void MainWindow::resetToOrigin()
{
    form_->longSpinBox->setValue(origin_[0]);
    form_->latSpinBox->setValue(origin_[1]);
    form_->altSpinBox->setValue(origin_[2]);
    form_->headingSpinBox->setValue(origin_[3]);
    form_->pitchSpinBox->setValue(origin_[4]);
    form_->rotateSpinBox->setValue(origin_[5]);
    // Longitude and latitude must go into the record too, because sendData() continues from there
    // and not from the form. The other four values are fetched from the form at the next send.
    writeDouble(record_, LonOffset, origin_[0]);
    writeDouble(record_, LatOffset, origin_[1]);
}

void MainWindow::initThread()
{
    worker_ = new WorkThread(this);
    worker_->setPeriod(int(form_->periodSpinBox->value()));
    worker_->start();
}

void MainWindow::initSocket()
{
    socket_ = new QUdpSocket(this);
    port_ = quint16(int(form_->portSpinBox->value()));
}

void MainWindow::initSenderId()
{
    // Written once: sendData() leaves these bytes alone, so the datagrams of one window carry the
    // same id.
    writeSenderId(record_, getHostMAC());
}

} // namespace posecaster
