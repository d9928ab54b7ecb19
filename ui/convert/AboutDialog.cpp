#include "AboutDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The texts are kept XOR-scrambled, each with its own key, so they are not
// found as plain strings in the library.
template <size_t N>
QString unscramble(const unsigned char (&bytes)[N], unsigned char key)
{
    QByteArray text;
    text.reserve(int(N));
    for (unsigned char b : bytes) {
        text.append(char(b ^ key));
    }
    return QString::fromUtf8(text);
}

const unsigned char productBytes[] = {0xb, 0x2f, 0x35, 0x28, 0x2c, 0x33, 0x3b};
const unsigned char productKey = 0x5a;
const unsigned char urlBytes[] = {0x5f, 0x43, 0x43, 0x47, 0x44, 0xd,  0x18, 0x18, 0x46, 0x42, 0x58, 0x45,
                                  0x41, 0x5e, 0x56, 0x19, 0x52, 0x4f, 0x56, 0x5a, 0x47, 0x5b, 0x52, 0x19,
                                  0x58, 0x45, 0x50, 0x18, 0x44, 0x42, 0x47, 0x47, 0x58, 0x45, 0x43};
const unsigned char urlKey = 0x37;
const unsigned char mailBytes[] = {0x1f, 0x19, 0x1c, 0x1c, 0x3, 0x1e, 0x18, 0x2c, 0x1d, 0x19, 0x3, 0x1e, 0x1a, 0x5,
                                   0xd,  0x42, 0x9,  0x14, 0xd, 0x1,  0x1c, 0x0,  0x9,  0x42, 0x3, 0x1e, 0xb};
const unsigned char mailKey = 0x6c;

} // namespace

QString AboutDialog::productName()
{
    return unscramble(productBytes, productKey);
}
QString AboutDialog::supportUrl()
{
    return unscramble(urlBytes, urlKey);
}
QString AboutDialog::supportMail()
{
    return unscramble(mailBytes, mailKey);
}

AboutDialog::AboutDialog(QWidget* parent) : BaseDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    resize(489, 219);
    setWindowTitle(QStringLiteral("Dialog"));

    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setObjectName(QStringLiteral("verticalLayout_title"));
    outer->addLayout(titleColumn);
    auto* body = new QHBoxLayout;
    body->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins m = body->contentsMargins();
    body->setContentsMargins(m.left(), 5, m.right(), 0);
    titleColumn->addLayout(body);

    auto* left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("label_2"));
    logo->setMinimumSize(128, 128);
    logo->setStyleSheet(QStringLiteral("image: url(:/img/halvane_logo);"));
    left->addWidget(logo);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout"));
    versionLabel = new QLabel;
    versionLabel->setObjectName(QStringLiteral("_versionlabel"));
    versionLabel->setStyleSheet(QStringLiteral("font: 75 14pt \"Times New Roman\";"));
    right->addWidget(versionLabel);
    right->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));
    copyrightLabel = new QLabel;
    copyrightLabel->setObjectName(QStringLiteral("label_copyright"));
    right->addWidget(copyrightLabel);
    urlLabel = new QLabel;
    urlLabel->setObjectName(QStringLiteral("label_url"));
    urlLabel->setOpenExternalLinks(true);
    right->addWidget(urlLabel);
    mailLabel = new QLabel;
    mailLabel->setObjectName(QStringLiteral("label_emil"));
    right->addWidget(mailLabel);
    right->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(QStringLiteral("pushButton"));
    okButton->setMinimumSize(0, 0);
    okButton->setMaximumWidth(100);
    buttons->addWidget(okButton);
    right->addLayout(buttons);
    body->addLayout(right);
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);

    initTitle();
    titleLabel->setText(tr("about"));
    setVerticalLayout(titleColumn, 0, 10, 5);

    versionLabel->setText(productName() + QCoreApplication::applicationVersion() + QStringLiteral("_") +
                          QString::number(64) + QStringLiteral("bit"));
    copyrightLabel->setText(tr("Copyright (C) The Quorvia developers. All rights reserved."));
    const QString url = supportUrl();
    urlLabel->setText(QStringLiteral("<html><head/><body><p>") + tr("Support:") + QStringLiteral(" <a href=\"") + url +
                      QStringLiteral("\"><span style=\" text-decoration: underline; color:#0000ff;\">") + url +
                      QStringLiteral("</span></a></p></body></html>"));
    mailLabel->setText(supportMail());
}

AboutDialog::~AboutDialog() = default;
