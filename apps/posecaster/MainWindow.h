#pragma once
// The pose sender's window: simulates one aircraft and broadcasts its pose as
// 88-byte little-endian records at the period of its worker.
#include <QByteArray>
#include <QMainWindow>
#include <QString>

class QUdpSocket;

namespace posecaster {

class PosecasterForm;
class WorkThread;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Size of one pose record and the offsets of its fields.
    enum : int
    {
        RecordSize = 88,
        TypeOffset = 0,
        LonOffset = 8,
        LatOffset = 16,
        HeightOffset = 24,
        HeadingOffset = 32,
        PitchOffset = 40,
        RollOffset = 48,
        IdOffset = 56,
        IdLength = 17,
        TimeOffset = 74,
        TimeEnd = 80
    };

    // settingsPath empty: "<program folder>/../data/system/Quorviafly.ini".
    explicit MainWindow(QWidget* parent = nullptr, const QString& settingsPath = QString());
    ~MainWindow() override;

    PosecasterForm* form() const { return form_; }
    const QByteArray& record() const { return record_; }
    bool isSending() const { return sending_; }
    quint16 port() const { return port_; }
    double rate() const { return rate_; }
    int period() const;
    // Datagrams handed to the socket since the window was built.
    int sentCount() const { return sent_; }

    // Writes the sender id (at most 17 characters, NUL at byte 73) into a record.
    static void writeSenderId(QByteArray& record, const QString& id);
    // Writes the time text "ss.zzz" and its NUL into a record.
    static void writeTimeText(QByteArray& record, const QString& text);
    // Moves the record's longitude and latitude one step along the heading it holds.
    static void stepRecord(QByteArray& record, double rate);
    static double readDouble(const QByteArray& record, int offset);
    static void writeDouble(QByteArray& record, int offset, double value);

    // The sender identity of this machine, by the flight library's rule
    // (the first valid interface that is no loopback and has a non-zero
    // address), so a monitor here knows the aircraft as its own.
    static QString getHostMAC();

public slots:
    void sendData();
    void on_resetPushButton_clicked();
    void on_sendPushButton_clicked();
    void on_periodSpinBox_valueChanged(double value);
    void on_portSpinBox_valueChanged(double value);

public:
    void loadSettings();
    void resetToOrigin();

private:
    void initThread();
    void initSocket();
    void initSenderId();

    PosecasterForm* form_;
    QString settingsPath_;
    double origin_[6] = {0, 0, 0, 0, 0, 0};
    QByteArray record_;
    double rate_ = 0;
    quint16 port_ = 0;
    bool sending_ = false;
    int sent_ = 0;
    QUdpSocket* socket_ = nullptr;
    WorkThread* worker_ = nullptr;
};

} // namespace posecaster
