/*
 * Both entry points parse the PEM key first and end in an OpenSSL verification; every failure on
 * the way gives false, with no reason reported. Ed25519 needs the whole message in one call, while
 * other keys get a SHA-256 digest fed piece by piece. Keys and contexts are held by smart
 * pointers, so early returns free them.
 */
#include "SignatureCheck.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Key readPublicKey(const QByteArray& pem)
{
    if (pem.trimmed().isEmpty()) {
        return Key();
    }
    // The BIO reads pem's own bytes without copying them, so pem has to outlive it; the parsed key
    // does not depend on either.
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    if (!bio) {
        return Key();
    }
    Key key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return key;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// One-shot Ed25519 check of size bytes at data.
bool ed25519Holds(EVP_PKEY* key, const unsigned char* data, size_t size, const QByteArray& signature)
{
    // The key kind is tested first because a null digest is passed below, as Ed25519 requires.
    if (EVP_PKEY_id(key) != EVP_PKEY_ED25519 || signature.size() != 64) {
        return false;
    }
    Context context(EVP_MD_CTX_new());
    // OpenSSL reports failure as 0 or a negative number, so results are compared with 1 and not
    // used as truth values.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), bytes(signature), size_t(signature.size()), data, size) == 1;
}

bool isCancelled(const std::atomic<bool>* cancelled)
{
    return cancelled && cancelled->load();
}

} // namespace

bool SignatureCheck::verifyEd25519(const QByteArray& data, const QByteArray& signature, const QByteArray& pemKey)
{
    const Key key = readPublicKey(pemKey);
    return key && ed25519Holds(key.get(), bytes(data), size_t(data.size()), signature);
}

bool SignatureCheck::verifyFile(const QString& path, const QByteArray& signature, const QByteArray& pemKey,
                                const std::atomic<bool>* cancelled)
{
    const Key key = readPublicKey(pemKey);
    QFile file(path);
    if (!key || signature.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519) {
        // Ed25519 signs the whole message at once: the file is mapped, not
        // copied.
        if (file.size() == 0) {
            // An empty file cannot be mapped but can still have a valid signature over zero bytes.
            return ed25519Holds(key.get(), nullptr, 0, signature);
        }
        const uchar* mapped = file.map(0, file.size());
        // Cancelling is looked at once here, after mapping; the verification itself runs to its
        // end.
        return mapped && !isCancelled(cancelled) && ed25519Holds(key.get(), mapped, size_t(file.size()), signature);
    }
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        return false;
    }
    // One MiB at a time bounds memory: a file of 2.5 MiB takes three reads.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (!file.atEnd()) {
        if (isCancelled(cancelled)) {
            return false;
        }
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0) {
            return false;
        }
        // Only the bytes actually read count, as the last chunk is usually shorter than the
        // buffer.
        if (EVP_DigestVerifyUpdate(context.get(), chunk.constData(), size_t(read)) != 1) {
            return false;
        }
    }
    return !isCancelled(cancelled) &&
           EVP_DigestVerifyFinal(context.get(), bytes(signature), size_t(signature.size())) == 1;
}
