#include "BaseDialog.h"

#include "ProgramFolder.h"
#include "PushButton.h"
#include "TranslucencySupport.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>

namespace {
const char* const kDarkLabels = "QLabel{color:rgb(0,0,0);} ";
} // namespace

BaseDialog::BaseDialog(QWidget* parent)
    : DropShadowWidget(parent), titleLayout(nullptr), titleLabel(nullptr), iconLabel(nullptr), closeButton(nullptr)
{
    // Outside the drop shadow the window is see-through where the window system
    // composes translucent windows; elsewhere it stays opaque.
    if (TranslucencySupport::available()) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    }
}

BaseDialog::~BaseDialog() = default;

void BaseDialog::initTitle()
{
    titleLabel = new QLabel;
    iconLabel = new QLabel;
    closeButton = new PushButton;

    iconLabel->setPixmap(QPixmap(QStringLiteral(":/img/halvane_logo")));
    iconLabel->setFixedSize(16, 16);
    iconLabel->setScaledContents(true);
    closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    titleLabel->setFixedHeight(30);

    titleLayout = new QHBoxLayout;
    titleLayout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    titleLayout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    titleLayout->addStretch();
    titleLayout->addWidget(closeButton, 0, Qt::AlignTop);
    titleLayout->setSpacing(5);
    titleLayout->setContentsMargins(10, 0, 5, 0);

    titleLabel->setObjectName(QStringLiteral("whiteLabel"));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(close()));
}

void BaseDialog::setVerticalLayout(QVBoxLayout* layout, int stretch, int spacing, int margin)
{
    if (!layout) {
        return;
    }
    // A form built in code hands over its outermost layout before any widget
    // holds it: the dialog takes it, else the form and the title bar would
    // belong to nothing and the dialog would show empty.
    if (!layout->parent() && !this->layout()) {
        setLayout(layout);
    }
    if (titleLayout) {
        layout->insertLayout(0, titleLayout, 0);
    }
    layout->addStretch(stretch);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margin, margin, margin, margin);
}

void BaseDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BaseDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintShadow(painter);

    const bool pro = QCoreApplication::applicationName().contains(QLatin1String("pro"), Qt::CaseInsensitive);
    const QString file =
        ProgramFolder::path() + (pro ? QLatin1String("/config_pro.ini") : QLatin1String("/config.ini"));
    QSettings settings(file, QSettings::IniFormat);
    QPixmap skin(settings.value(QStringLiteral("skin_name"), QStringLiteral(":/skin/1")).toString());
    painter.setPen(Qt::NoPen);

    QBrush brush(Qt::white);
    if (pro) {
        switch (settings.value(QStringLiteral("theme"), 14).toInt()) {
        case 8:
        case 12:
            skin.fill(QColor(220, 220, 220));
            break;
        case 13:
            brush = QBrush(QColor(212, 212, 212));
            // Setting a style sheet repaints the dialog: set it only once.
            if (styleSheet() != QLatin1String(kDarkLabels)) {
                setStyleSheet(QLatin1String(kDarkLabels));
            }
            skin.fill(QColor(67, 67, 67));
            break;
        case 14:
            brush = QBrush(QColor(48, 48, 48));
            skin.fill(QColor(67, 67, 67));
            break;
        default:
            break;
        }
    }
    const int w = width();
    const int h = height();
    painter.drawPixmap(QRect(5, 5, w - 10, h - 10), skin);
    painter.setBrush(brush);
    painter.drawRect(5, 45, w - 10, h - 50);
}
