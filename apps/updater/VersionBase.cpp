/*
 * Owns the private part of a list writer and saves the document that a subclass has built in it,
 * so createDocument has to run before saveDocument.
 */
#include "VersionBase.h"

#include "UpdaterLog.h"
#include "VersionBasePrivate.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

VersionBase::VersionBase(VersionBasePrivate* d, QObject* parent) : QObject(parent), d_ptr(d) {}

VersionBase::~VersionBase()
{
    delete d_ptr;
}

bool VersionBase::saveDocument(const QString& filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    if (!d_ptr->pDocument_) {
        qCWarning(lcUpdater) << "pDocument_ is null!";
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    // EncodingFromDocument follows the encoding named in the XML declaration, so that declaration
    // and the codec set above must agree.
    d_ptr->pDocument_->save(stream, 4, QDomNode::EncodingFromDocument);
    stream.flush();
    file.close();
    return true;
}
