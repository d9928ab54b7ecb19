#pragma once
// Where updates come from, read from "<program folder>/updater.ini":
// "Update/server" (https base address; none is built in), "Update/publicKey"
// (PEM public key file that signs the server's list) and "Update/caFile"
// (extra trusted CA certificates). Relative files are taken from the program
// folder.
#include <QString>

class UpdateSettings
{
public:
    static UpdateSettings load(const QString& programFolder);

    // True when the server is an https address, the only kind updates come from.
    bool hasServer() const;

    QString server;        // without trailing "/"
    QString publicKeyFile; // absolute, empty when none is set
    QString caFile;        // absolute, empty when none is set
};
