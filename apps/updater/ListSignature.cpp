/*
 * Parses the PEM key with OpenSSL and runs one Ed25519 check over the whole list, with false as
 * the answer to each failure on the way.
 */
#include "ListSignature.h"

#include <QFile>
#include <openssl/evp.h>
#include <openssl/pem.h>

bool ListSignature::verify(const QByteArray& data, const QByteArray& signature, const QString& keyFile)
{
    QFile file(keyFile);
    if (signature.size() != 64 || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = file.readAll();
    // The BIO reads pem in place without copying it, so pem has to outlive the parsing.
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    if (!bio)
        return false;
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    bool ok = false;
    if (EVP_PKEY_id(key) == EVP_PKEY_ED25519) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so the digest argument must be null.
        if (ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1)
            ok = EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()),
                                  size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                                  size_t(data.size())) == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return ok;
}
