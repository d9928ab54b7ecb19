/*
 * Carries the progress of a tile export to a Qt dialog and brings the user's cancel back as an
 * atomic flag. Changes of the dialog go through onDialog, which waits until the dialog's own
 * thread has made them, while the cancel arrives by the signal that watchDialog connects. Reports
 * leave behind the packaging total and count, and setcombineTotal turns that total into the one
 * combineTiles measures against, so it has to be called between the two phases unless
 * setCombiningTotal gives a total.
 */
#include "ExportProgressCallback.h"

#include "ThreadHandOff.h"
#include "ZRStringUtil.h"

#include <osgEarth/Notify>

ExportProgressCallback::ExportProgressCallback(QWidget* parent, QProgressDialog* dialog)
    : _parent(parent), _dialog(dialog)
{
    watchDialog();
}

// The copy makes a connection of its own, because the lambda in watchDialog captures this. Both
// flags, the packaged count and the report time start afresh.
ExportProgressCallback::ExportProgressCallback(const ExportProgressCallback& other)
    : osgEarth::ProgressCallback(), _parent(other._parent), _dialog(other._dialog), _status(other._status),
      _packagingTotal(other._packagingTotal), _combiningTotal(other._combiningTotal),
      _downloadThread(other._downloadThread)
{
    watchDialog();
}

ExportProgressCallback& ExportProgressCallback::operator=(const ExportProgressCallback& other)
{
    _parent = other._parent;
    _dialog = other._dialog;
    _status = other._status;
    _packagingTotal = other._packagingTotal;
    _combiningTotal = other._combiningTotal;
    _downloadThread = other._downloadThread;
    watchDialog();
    return *this;
}

ExportProgressCallback::~ExportProgressCallback()
{
    // The lambda holds a plain this, so a connection that outlived the callback would write into
    // freed memory.
    QObject::disconnect(_cancelConnection);
}

void ExportProgressCallback::watchDialog()
{
    // Cutting the earlier connection keeps an assigned callback from still listening to the dialog
    // it had before.
    QObject::disconnect(_cancelConnection);
    _cancelConnection = QMetaObject::Connection();
    if (!_dialog)
        return;
    _maximum = _dialog->maximum();
    // QProgressDialog also emits "canceled" when it closes, as complete() makes it.
    _cancelConnection = QObject::connect(_dialog.data(), &QProgressDialog::canceled, _dialog.data(), [this] {
        if (!_completed)
            _dialogCanceled = true;
    });
}

void ExportProgressCallback::onDialog(const std::function<void(QProgressDialog&)>& change)
{
    QProgressDialog* dialog = _dialog.data();
    if (dialog)
        ThreadHandOff::invoke(
            dialog, [dialog, change] { change(*dialog); }, Qt::BlockingQueuedConnection);
}

void ExportProgressCallback::setMaximum(int maximum)
{
    _maximum = maximum;
    onDialog([maximum](QProgressDialog& dialog) { dialog.setMaximum(maximum); });
}

void ExportProgressCallback::setValue(int value)
{
    onDialog([value](QProgressDialog& dialog) { dialog.setValue(value); });
}

void ExportProgressCallback::setLabelText(const QString& text)
{
    onDialog([text](QProgressDialog& dialog) { dialog.setLabelText(text); });
}

bool ExportProgressCallback::reportProgress(double current, double total, unsigned, unsigned, const std::string&)
{
    // A zero total would be divided by below; returning false lets the export go on.
    if (!_dialog || total == 0)
        return false;
    // Held across the dialog calls too, so the value and label of one report stay together when
    // several threads report.
    std::lock_guard<std::mutex> lock(_reportMutex);
    _packagingTotal = total;
    if (_dialogCanceled || isCanceled()) {
        if (osgEarth::isNotifyEnabled(osg::DEBUG_INFO))
            OE_DEBUG << "Returning true from reportProgress" << std::endl;
        return true;
    }
    _packagedCount = current;
    const auto now = std::chrono::steady_clock::now();
    const bool last = current >= total;
    // A report of 5 of 200 coming 20 ms after the last one is dropped, while 200 of 200 passes. A
    // maximum of 0 also passes, so the dialog leaves its busy display at once.
    if (!last && _maximum != 0 && now - _lastReport < std::chrono::milliseconds(50))
        return false;
    _lastReport = now;
    if (_maximum == 0)
        setMaximum(100);
    setValue(static_cast<int>(current / total * 100.0));
    setLabelText(ZRStringUtil::getBarTranslate("Packaging") + QString::fromStdString(_status) + "\n" +
                 QString::number(static_cast<qlonglong>(current)) + " of " +
                 QString::number(static_cast<qlonglong>(total)));
    return false;
}

void ExportProgressCallback::prepareData()
{
    // With minimum and maximum both 0, Qt shows a busy indicator instead of a percentage.
    setMaximum(0);
    setValue(0);
    setLabelText(ZRStringUtil::getBarTranslate("Preparing Data"));
}

void ExportProgressCallback::setMapDownloaderLayer(int a, int b)
{
    setMaximum(0);
    setValue(0);
    setLabelText(ZRStringUtil::getBarTranslate("Preparing Data") + QString::fromStdString(_status) +
                 QString::asprintf(":%d/%d", a, b));
}

void ExportProgressCallback::combineTiles(double count)
{
    const double total = _combiningTotal;
    // 50 of 200 gives 25; without a total the bar stays at 0 instead of dividing by zero.
    setValue(total > 0 ? static_cast<int>(count / total * 100.0) : 0);
    setLabelText(ZRStringUtil::getBarTranslate("Combining") + QString::fromStdString(_status) + "\n" +
                 QString::number(static_cast<qlonglong>(count)) + " of " +
                 QString::number(static_cast<qlonglong>(total)));
}

void ExportProgressCallback::setcombineTotal()
{
    _combiningTotal = _packagingTotal;
}

void ExportProgressCallback::setStatus(const std::string& status)
{
    _status = status;
}

bool ExportProgressCallback::isDlgCancle()
{
    if (isCanceled())
        return true;
    // A dialog that was destroyed or not given counts as a cancel.
    if (!_dialog)
        return true;
    return _dialogCanceled;
}

void ExportProgressCallback::complete()
{
    // Has to be set before the close, whose "canceled" signal would otherwise raise the cancel
    // flag.
    _completed = true;
    onDialog([](QProgressDialog& dialog) { dialog.close(); });
}

QDialog* ExportProgressCallback::getProgressDlg() const
{
    return _dialog.data();
}
