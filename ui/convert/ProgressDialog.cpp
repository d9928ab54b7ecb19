#include "ProgressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressDialog::ProgressDialog(QWidget* parent) : BaseDialog(parent)
{
    setObjectName(QStringLiteral("ProgressDialog"));
    resize(274, 104);
    setWindowTitle(QStringLiteral("Software Updater"));
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* title = new QVBoxLayout;
    title->setObjectName(QStringLiteral("verticalLayout_title"));
    outer->addLayout(title);
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("widget"));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("Checking for updates..."));
    label->setObjectName(QStringLiteral("ui_progress_bar"));
    column->addWidget(label);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setMinimumSize(250, 0);
    bar->setMaximum(0);
    bar->setValue(-1);
    column->addWidget(bar);
    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("button_widget"));
    auto* row = new QHBoxLayout(buttons);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto* cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("ui_cancel_button"));
    row->addWidget(cancelButton);
    column->addWidget(buttons);
    title->addWidget(widget);
    setModal(false);
    initTitle();
    titleLabel->setText(tr("Software Updater"));
    setVerticalLayout(title, 0, 10, 5);
    setWindowIcon(QIcon());
    connect(cancelButton, &QPushButton::clicked, this, &ProgressDialog::cancel);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::cancel()
{
    hide();
    emit cancelClicked();
}
