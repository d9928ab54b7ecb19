#pragma once
// Checks the detached Ed25519 signature of a downloaded update list against
// the publisher's public key.
#include <QByteArray>
#include <QString>

class ListSignature
{
public:
    // True when signature (64 raw bytes) signs data under the PEM public key
    // in keyFile. Any unreadable key or wrong kind of key gives false.
    static bool verify(const QByteArray& data, const QByteArray& signature, const QString& keyFile);
};
