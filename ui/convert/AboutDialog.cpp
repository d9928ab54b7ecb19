/*
 * Fills the about box from three byte tables, the application's version and translated texts. Each
 * static getter turns one table back into text on every call, so it can be used without a dialog.
 * The constructor sets up the form first and then writes the results into its labels.
 */
#include "AboutDialog.h"

#include "ui_AboutDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The texts are kept XOR-scrambled, each with its own key, so they are not
// found as plain strings in the library.
template <size_t N>
QString unscramble(const unsigned char (&bytes)[N], unsigned char key)
{
    // XOR with the same key undoes itself. N comes from the array type, so the tables need no
    // terminator and none is added.
    QByteArray text;
    text.reserve(int(N));
    for (unsigned char b : bytes) {
        text.append(char(b ^ key));
    }
    // Decoded only once all bytes are there, since a UTF-8 character can span several.
    return QString::fromUtf8(text);
}

// A table and its key belong together: a new key means writing the bytes anew.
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

AboutDialog::AboutDialog(QWidget* parent) : BaseDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    connect(ui->pushButton, &QPushButton::clicked, this, &QWidget::close);

    addTitleRow(tr("about"), ui->verticalLayout_title, 10, 5);

    // Name and version are joined without a space, and version 1.2 would end in 1.2_64bit.
    ui->_versionlabel->setText(productName() + QCoreApplication::applicationVersion() + QStringLiteral("_") +
                               QString::number(64) + QStringLiteral("bit"));
    ui->label_copyright->setText(tr("Copyright (C) The Quorvia developers. All rights reserved."));
    const QString url = supportUrl();
    // The address goes in twice, as link target and as visible text. Only the word before it is
    // translated.
    ui->label_url->setText(QStringLiteral("<html><head/><body><p>") + tr("Support:") + QStringLiteral(" <a href=\"") +
                           url + QStringLiteral("\"><span style=\" text-decoration: underline; color:#0000ff;\">") +
                           url + QStringLiteral("</span></a></p></body></html>"));
    ui->label_emil->setText(supportMail());
}

AboutDialog::~AboutDialog()
{
    // The Ui object is no QWidget, so no parent deletes it.
    delete ui;
}
