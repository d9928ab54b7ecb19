/*
 * Builds the contents of the sender window in code: a group with three rows of pose values, a
 * group with the sending controls below it, then menu bar, tool bar and status bar. One helper
 * makes the spin boxes with name, decimals and range, another lays out a line of two captioned
 * controls. The widgets hang below the window in Qt's parent tree and are deleted with it, so the
 * form's members are plain pointers. They may be read only after setupUi() has run.
 */
#include "PosecasterForm.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace posecaster {

namespace {

QDoubleSpinBox* spinBox(QWidget* parent, const char* name, double min, double max, int decimals = 2)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Decimals come before the range, because QDoubleSpinBox rounds its limits to the decimals it
    // has at that moment. Values are rounded the same way: with six decimals 12.34567891 is kept
    // as 12.345679.
    box->setDecimals(decimals);
    // A new box holds 0, and setting the range moves that into the limits: the port box stays at
    // 0, the period box goes to 1 until its own value is set.
    box->setRange(min, max);
    return box;
}

// One row: caption, control and unit on the left, a stretch, then the right half.
QHBoxLayout* row(QWidget* parent, const QString& leftCaption, QWidget* left, const QString& leftUnit,
                 const QString& rightCaption, QWidget* right, const QString& rightUnit)
{
    // Created without a parent; the caller has to add it to another layout, which then owns it.
    auto* layout = new QHBoxLayout;
    layout->setSpacing(6);
    layout->addWidget(new QLabel(leftCaption, parent));
    layout->addWidget(left);
    // An empty unit makes no label at all, since even an empty one would add another gap of 6
    // pixels. The port row uses this on both sides.
    if (!leftUnit.isEmpty())
        layout->addWidget(new QLabel(leftUnit, parent));
    // The stretch takes up spare width, which pushes the second half towards the right edge.
    layout->addStretch();
    layout->addWidget(new QLabel(rightCaption, parent));
    layout->addWidget(right);
    if (!rightUnit.isEmpty())
        layout->addWidget(new QLabel(rightUnit, parent));
    return layout;
}

} // namespace

void PosecasterForm::setupUi(QMainWindow* window)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(439, 315);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    auto* vertical = new QVBoxLayout(centralWidget);
    vertical->setSpacing(6);
    vertical->setContentsMargins(11, 11, 11, 11);

    groupBox = new QGroupBox(QCoreApplication::translate("Posecaster", "六自由度"), centralWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* poseRows = new QVBoxLayout(groupBox);
    // Six decimals are needed to see the aircraft move: one sending step changes the latitude by
    // at most 6e-6 degrees, which the default of two decimals would not show.
    longSpinBox = spinBox(groupBox, "longSpinBox", -180, 180, 6);
    latSpinBox = spinBox(groupBox, "latSpinBox", -90, 90, 6);
    altSpinBox = spinBox(groupBox, "altSpinBox", -99999, 99999999, 2);
    altSpinBox->setSingleStep(10);
    headingSpinBox = spinBox(groupBox, "headingSpinBox", -360, 360);
    pitchSpinBox = spinBox(groupBox, "pitchSpinBox", -180, 180);
    rotateSpinBox = spinBox(groupBox, "rotateSpinBox", -360, 360);
    const QString degree = QCoreApplication::translate("Posecaster", "度");
    poseRows->addLayout(row(groupBox, QCoreApplication::translate("Posecaster", "经度"), longSpinBox, degree,
                            QCoreApplication::translate("Posecaster", "航向"), headingSpinBox, degree));
    poseRows->addLayout(row(groupBox, QCoreApplication::translate("Posecaster", "纬度"), latSpinBox, degree,
                            QCoreApplication::translate("Posecaster", "俯仰"), pitchSpinBox, degree));
    poseRows->addLayout(row(groupBox, QCoreApplication::translate("Posecaster", "高度"), altSpinBox,
                            QCoreApplication::translate("Posecaster", "米"),
                            QCoreApplication::translate("Posecaster", "横滚"), rotateSpinBox, degree));
    vertical->addWidget(groupBox);

    groupBox_2 = new QGroupBox(QCoreApplication::translate("Posecaster", "发送控制"), centralWidget);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    auto* controlRows = new QVBoxLayout(groupBox_2);
    ipLineEdit = new QLineEdit(QCoreApplication::translate("Posecaster", "广播发送"), groupBox_2);
    ipLineEdit->setObjectName(QStringLiteral("ipLineEdit"));
    // For display only: the window sends to the broadcast address and never reads this field.
    ipLineEdit->setEnabled(false);
    ipLineEdit->setReadOnly(true);
    // No decimals and a limit of 65535, because MainWindow narrows the value to a 16-bit port.
    portSpinBox = spinBox(groupBox_2, "portSpinBox", 0, 65535, 0);
    portSpinBox->setValue(0);
    controlRows->addLayout(row(groupBox_2, QCoreApplication::translate("Posecaster", "客户端IP"), ipLineEdit, QString(),
                               QCoreApplication::translate("Posecaster", "端口"), portSpinBox, {}));

    // The lower limit of 1 keeps a zero or negative period from reaching the worker. The upper
    // one, 999999 ms, is a little under 17 minutes.
    periodSpinBox = spinBox(groupBox_2, "periodSpinBox", 1, 999999, 0);
    // The starting value of 30 ms corresponds to about 33 datagrams a second.
    periodSpinBox->setValue(30);
    resetPushButton = new QPushButton(QCoreApplication::translate("Posecaster", "重置"), groupBox_2);
    resetPushButton->setObjectName(QStringLiteral("resetPushButton"));
    // This text must match the state the window starts in, which is not sending;
    // on_sendPushButton_clicked() swaps it on each switch.
    sendPushButton = new QPushButton(QCoreApplication::translate("Posecaster", "启动"), groupBox_2);
    sendPushButton->setObjectName(QStringLiteral("sendPushButton"));
    // Laid out by hand, because row() takes one control per half and this line ends in two
    // buttons.
    auto* periodRow = new QHBoxLayout;
    periodRow->setSpacing(6);
    periodRow->addWidget(new QLabel(QCoreApplication::translate("Posecaster", "发送周期"), groupBox_2));
    periodRow->addWidget(periodSpinBox);
    periodRow->addWidget(new QLabel(QCoreApplication::translate("Posecaster", "毫秒"), groupBox_2));
    periodRow->addStretch();
    periodRow->addWidget(resetPushButton);
    periodRow->addWidget(sendPushButton);
    controlRows->addLayout(periodRow);
    vertical->addWidget(groupBox_2);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    menuBar->setGeometry(QRect(0, 0, 439, 26));
    window->setMenuBar(menuBar);
    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    // MainWindow adds its permanent label to this bar right after setupUi() returns, so the bar
    // has to exist by then.
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);
}

} // namespace posecaster
