#pragma once
// Writer of update lists: an XML document "update" with one "files" element
// holding one "file" element per listed file.
#include <QObject>
#include <QString>

class VersionBasePrivate;

class VersionBase : public QObject
{
    Q_OBJECT
public:
    ~VersionBase() override;

    virtual void createDocument() = 0;
    virtual void addDirectory(const QString& folder) = 0;
    virtual void addFile(const QString& filePath, const QString& fileName) = 0;

    // Writes the document as UTF-8 with an indentation of 4. False when the
    // file cannot be opened or there is no document.
    bool saveDocument(const QString& filePath);

protected:
    // Takes ownership of the private part.
    explicit VersionBase(VersionBasePrivate* d, QObject* parent = nullptr);
    VersionBasePrivate* d_ptr;

private:
    Q_DISABLE_COPY(VersionBase)
};
