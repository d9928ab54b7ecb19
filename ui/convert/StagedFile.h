#pragma once
// A file written under a fresh name beside the file it is meant to become:
// made with the permissions of any new file (the process's umask applies),
// it takes the target's place only when commit() is called, so a run that
// fails or stops leaves the old target as it was. Destroyed uncommitted, it
// removes what was staged.
#include <QString>

class StagedFile
{
public:
    // Makes the staged file beside target ("<folder>/.<name>-XXXXXX.<suffix>").
    explicit StagedFile(const QString& target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False when no staged file could be made (the folder is missing or read-only).
    bool isValid() const { return !staged.isEmpty(); }
    const QString& path() const { return staged; }
    const QString& target() const { return goal; }

    // Replaces the target by the staged file; false, with the staged file
    // removed, when it cannot.
    bool commit();
    // The end of a run that wrote the staged file: a finished run replaces
    // the target, a stopped one only where there was none before (what it
    // wrote is sound, only incomplete), a failed one never. False when the
    // target should have been replaced and could not be.
    bool finish(bool ok, bool stopped);
    // Removes the staged file; the target stays as it was.
    void discard();

private:
    QString goal;
    QString staged;
};
