#pragma once
// The frameless, skinned dialog base: a drop shadow, a title bar with the logo,
// the title and an image close button, the skin picture behind the title bar and
// a plain body below it. Escape closes the dialog.
//
// A derived dialog's constructor builds its form and calls addTitleRow with its
// title and the form's outermost layout: initTitle, the text of titleLabel and
// setVerticalLayout in one step.
#include "DropShadowWidget.h"

class PushButton;
class QHBoxLayout;
class QLabel;
class QLayout;
class QString;
class QVBoxLayout;

class BaseDialog : public DropShadowWidget
{
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);
    ~BaseDialog() override;

protected:
    void initTitle();
    void setVerticalLayout(QVBoxLayout* layout, int stretch, int spacing, int margin);
    // The title row in one step: builds it (initTitle), shows the title in it
    // and puts it on top of layout (setVerticalLayout with stretch 0 and the
    // given spacing and margin). The row's margins may change afterwards.
    void addTitleRow(const QString& title, QVBoxLayout* layout, int spacing, int margin);

    // Enter in a path field (a line edit named for a path or a file name)
    // finishes the field without accepting the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The dialog opens inside the available area of its screen; one taller
    // or wider than that area shows its body in a scroll area instead.
    void showEvent(QShowEvent* event) override;
    // The row of the form's buttons (a layout inside the form): a scrolled
    // body keeps it below the scroll area, always in sight.
    void setButtonRow(QLayout* row) { buttonRow = row; }

    QHBoxLayout* titleLayout;
    QLabel* titleLabel;
    QLabel* iconLabel;
    PushButton* closeButton;

private:
    QLayout* buttonRow = nullptr;

    void fitIntoScreen();
    void scrollBody(const QSize& room);
};
