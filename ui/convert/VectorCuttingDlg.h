#pragma once
// The vector cutting tool: reads one vector file and cuts it on its worker
// into a grid of blocks, each written as a file of its own.
#include "BaseDialog.h"

class VectorCuttingThread;

namespace Ui {
class VectorCuttingDlg;
}

class VectorCuttingDlg : public BaseDialog
{
    Q_OBJECT
public:
    explicit VectorCuttingDlg(QWidget* parent = nullptr);
    ~VectorCuttingDlg() override;

    VectorCuttingThread* worker() const { return thread; }
    void setCurrentEnabled(bool enabled);

public slots:
    void on_chooseVectorPushButton_clicked();
    void on_vectorLineEdit_textChanged(const QString& text);
    void on_cuttingPushButton_clicked();
    void on_stopPushButton_clicked();
    void on_setProgressMaxValue(int max);
    void on_setProgressValue(int value);

protected:
    // The folder chooser, the desktop's file browser and the refusal of a
    // grid too fine to count; tests replace them.
    virtual QString chooseSaveFolder(const QString& start);
    virtual void openFolder(const QString& folder);
    virtual void refuseBlockSize();
    // Asked before a cut would replace block files of an earlier one; true
    // to go on.
    virtual bool confirmOverwrite(int existing);

private:
    void onCutEnded();

    VectorCuttingThread* thread = nullptr;
    Ui::VectorCuttingDlg* ui;
};
