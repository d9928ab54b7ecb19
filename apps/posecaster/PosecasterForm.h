#pragma once
// The controls of the pose sender's window, built in code with the object
// names the window's slots are connected by.
#include <QString>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QWidget;

namespace posecaster {

class PosecasterForm
{
public:
    // Builds the controls into the window; the caller connects slots by name.
    void setupUi(QMainWindow* window);

    QWidget* centralWidget = nullptr;
    QMenuBar* menuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QStatusBar* statusBar = nullptr;
    QGroupBox* groupBox = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QDoubleSpinBox* longSpinBox = nullptr;
    QDoubleSpinBox* latSpinBox = nullptr;
    QDoubleSpinBox* altSpinBox = nullptr;
    QDoubleSpinBox* headingSpinBox = nullptr;
    QDoubleSpinBox* pitchSpinBox = nullptr;
    QDoubleSpinBox* rotateSpinBox = nullptr;
    QLineEdit* ipLineEdit = nullptr;
    QDoubleSpinBox* portSpinBox = nullptr;
    QDoubleSpinBox* periodSpinBox = nullptr;
    QPushButton* resetPushButton = nullptr;
    QPushButton* sendPushButton = nullptr;
};

} // namespace posecaster
