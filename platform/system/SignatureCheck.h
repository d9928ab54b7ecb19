#pragma once
// Checks a publisher's detached signature in process, with OpenSSL's
// library: the updater's raw Ed25519 signature of its list and the signature
// that lies beside a downloaded installer. Both checks may run on any thread.
#include <QByteArray>
#include <QString>
#include <atomic>

class SignatureCheck
{
public:
    // True when signature, 64 raw bytes, is the Ed25519 signature of data
    // under the PEM public key pemKey. Any other kind of key, an unreadable
    // key or a signature of another length gives false.
    static bool verifyEd25519(const QByteArray& data, const QByteArray& signature, const QByteArray& pemKey);

    // True when signature signs the file at path under the PEM public key
    // pemKey. For an RSA or EC key it is the signature of the file's SHA-256
    // digest, as "openssl dgst -sha256 -sign" writes it; for an Ed25519 key
    // the 64 raw bytes of the signature of the file's bytes. When cancelled is
    // given it is polled while the file is read, and a cancelled check gives
    // false.
    static bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& pemKey,
                           const std::atomic<bool>* cancelled = nullptr);
};
