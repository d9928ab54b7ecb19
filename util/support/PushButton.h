#pragma once
// A push button drawn entirely from three pictures: picName for the normal state,
// picName + "_hover" and picName + "_pressed".
#include <QPushButton>
#include <QString>

class PushButton : public QPushButton
{
    Q_OBJECT
public:
    enum ButtonStatus
    {
        Normal = 0,
        Hover = 1,
        Pressed = 2
    };

    explicit PushButton(QWidget* parent = nullptr);
    PushButton(const QString& picName, QWidget* parent);
    ~PushButton() override;

    void setPicName(const QString& picName);
    QString getPicName() const { return picName; }
    ButtonStatus getStatus() const { return ButtonStatus(status); }
    // The picture drawn in the current state.
    QString currentPictureName() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int status;
    QString picName;
    bool mousePressed;
};
