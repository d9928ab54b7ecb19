#pragma once
// The updater's download engine and only window. Single-file mode fetches
// the server's list, showing itself only when that takes a while; list mode
// fetches every changed file into the staging folder with a progress bar and
// a count. Every download has a size limit and an overall deadline, and only
// a transfer that ended without error counts as arrived. Closing the dialog
// drives the update flow on.
#include "UpdateEntry.h"

#include <QDialog>
#include <QFile>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;

namespace Ui {
class DownLoadFile;
}

class DownLoadFile : public QDialog
{
    Q_OBJECT
public:
    // List mode: the third text of each entry is the folder it goes to.
    DownLoadFile(const UpdateList& files, QWidget* parent);
    // Single-file mode: starts at once; when it ends, whatever its outcome,
    // finished runs (the update flow's next step).
    DownLoadFile(const QString& name, const QString& curPath, const QString& netPath, QWidget* parent,
                 std::function<void()> finished);
    ~DownLoadFile() override;

    void startDownloads();
    bool allDone() const { return allDone_; }
    int fileIndex() const { return fileIndex_; }
    QString labelText() const;
    QProgressBar* progressBar() const;

public slots:
    void httpDownload(QString name, QString curPath, QString netPath);
    void replyFinished(QNetworkReply* reply);
    void onDownloadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onReadyRead();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initUi();
    void updateLabel();
    void downloadNext();
    void fail();
    // Appends to the file within the size limit; false when that fails.
    bool store(const QByteArray& bytes);
    // Closes the file; one that did not arrive whole is removed.
    void discardFile();

    Ui::DownLoadFile* ui;
    bool singleFile_;
    bool allDone_ = false;
    int fileCount_ = 0;
    int fileIndex_ = 0;
    UpdateList files_;
    QFile* file_ = nullptr;
    QNetworkAccessManager* manager_ = nullptr;
    QNetworkRequest request_;
    QPointer<QNetworkReply> reply_;
    QTimer stall_;
    QTimer deadline_;
    QTimer notice_;
    qint64 limit_ = 0;
    qint64 written_ = 0;
    bool ended_ = false;
    std::function<void()> finished_;
};
