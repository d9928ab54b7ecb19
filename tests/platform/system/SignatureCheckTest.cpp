// The publisher's signatures checked in process: the raw Ed25519 signature
// of the updater's list and the detached signature of an installer, made
// here with keys the test generates, as the publisher's tools make them.
#include "SignatureCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// A key pair of one kind; signs as "openssl dgst -sha256 -sign" does for RSA
// and EC keys and as "openssl pkeyutl -sign -rawin" does for Ed25519.
class Signer
{
public:
    // RSA and EC need a key size or a curve, while other kinds go to OpenSSL by name. A failed
    // generation leaves the key null, which valid() reports.
    explicit Signer(const char* kind)
    {
        if (QByteArray(kind) == "RSA") {
            key = EVP_RSA_gen(2048);
        } else if (QByteArray(kind) == "EC") {
            key = EVP_EC_gen("P-256");
        } else {
            key = EVP_PKEY_Q_keygen(nullptr, nullptr, kind);
        }
    }
    ~Signer() { EVP_PKEY_free(key); }
    // The object owns its key, and a copy would free the same key a second time.
    Signer(const Signer&) = delete;
    Signer& operator=(const Signer&) = delete;

    bool valid() const { return key != nullptr; }
    bool isEd25519() const { return EVP_PKEY_id(key) == EVP_PKEY_ED25519; }

    QByteArray publicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data pointer leads into the BIO's own memory, so the bytes are copied before the BIO
        // is freed.
        QByteArray pem(data, int(size));
        BIO_free(bio);
        return pem;
    }

    QByteArray sign(const QByteArray& data) const
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        size_t length = 0;
        QByteArray signature;
        // Ed25519 hashes internally and must be given no digest, while RSA and EC sign a SHA-256
        // digest. The first EVP_DigestSign call has no output buffer and only asks for the
        // greatest signature length. If either step fails, the result stays empty.
        if (EVP_DigestSignInit(context, nullptr, isEd25519() ? nullptr : EVP_sha256(), nullptr, key) == 1 &&
            EVP_DigestSign(context, nullptr, &length, bytes(data), size_t(data.size())) == 1) {
            signature.resize(int(length));
            EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length, bytes(data),
                           size_t(data.size()));
            // The second call sets the length really written. An EC signature is DER encoded and
            // can be shorter than the announced maximum, so the unused tail is cut off.
            signature.resize(int(length));
        }
        EVP_MD_CTX_free(context);
        return signature;
    }

private:
    static const unsigned char* bytes(const QByteArray& data)
    {
        return reinterpret_cast<const unsigned char*>(data.constData());
    }
    EVP_PKEY* key = nullptr;
};

// Works on its own copy, so the caller's data stays intact. Toggling the lowest bit changes the
// byte whatever its value, for example 0x41 becomes 0x40. The index must lie inside the data.
QByteArray flipped(QByteArray data, int at)
{
    data[at] = char(data[at] ^ 0x01);
    return data;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A partial write counts as failure. The file is closed when the function returns, so the
    // checks read the full content from disk.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

TEST(SignatureCheck, InstallerSignaturesOfEachKindOfKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Larger than one read of the check, so the digest spans several reads.
    QByteArray installer;
    // Each number is the offset it is written at, so the text begins "0 2 4 6 8 10 13 ". Because
    // the content differs from place to place, a block that is skipped or read twice would change
    // the digest. The loop stops at 3145745 bytes or slightly more.
    while (installer.size() < 3 * 1024 * 1024 + 17) {
        installer.append(QByteArray::number(installer.size()) + ' ');
    }
    const QString file = dir.filePath("setup.run");
    ASSERT_TRUE(writeFile(file, installer));

    for (const char* kind : {"RSA", "EC", "ED25519"}) {
        SCOPED_TRACE(kind);
        // The stranger has a key of the same kind, so its row fails because of the key itself and
        // not because of a different algorithm.
        Signer publisher(kind), stranger(kind);
        ASSERT_TRUE(publisher.valid() && stranger.valid());
        const QByteArray signature = publisher.sign(installer);
        ASSERT_FALSE(signature.isEmpty());
        const QString damaged = dir.filePath("damaged.run"), shorter = dir.filePath("short.run");
        // The damaged file keeps its length and differs in one bit, while the shorter one lacks
        // only its last byte. Both are written anew for each kind of key.
        ASSERT_TRUE(writeFile(damaged, flipped(installer, installer.size() / 2)));
        ASSERT_TRUE(writeFile(shorter, installer.left(installer.size() - 1)));

        // The first row is the only one that holds. Each of the others changes just one of file,
        // signature and key, so a wrong result points at the input concerned.
        const struct
        {
            const char* name;
            QString file;
            QByteArray signature, key;
            bool holds;
        } cases[] = {
            {"signed file", file, signature, publisher.publicPem(), true},
            {"another publisher's key", file, signature, stranger.publicPem(), false},
            {"file changed after signing", damaged, signature, publisher.publicPem(), false},
            {"file cut short", shorter, signature, publisher.publicPem(), false},
            {"signature damaged", file, flipped(signature, signature.size() / 2), publisher.publicPem(), false},
            {"signature cut short", file, signature.left(signature.size() - 1), publisher.publicPem(), false},
            {"no signature", file, QByteArray(), publisher.publicPem(), false},
            {"no key", file, signature, QByteArray(), false},
            {"key that is no PEM key", file, signature, "-----BEGIN PUBLIC KEY-----\nAAAA\n", false},
            {"missing file", dir.filePath("absent.run"), signature, publisher.publicPem(), false},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(SignatureCheck::verifyFile(c.file, c.signature, c.key), c.holds) << c.name;
        }
    }
}

TEST(SignatureCheck, ACancelledInstallerCheckFails)
{
    QTemporaryDir dir;
    const QByteArray installer(1024 * 1024, 'x');
    const QString file = dir.filePath("setup.run");
    ASSERT_TRUE(writeFile(file, installer));
    // The two kinds stand for the two ways of signing, with a separate digest and without one.
    // Cancelling has to work in both.
    for (const char* kind : {"RSA", "ED25519"}) {
        SCOPED_TRACE(kind);
        Signer publisher(kind);
        const QByteArray signature = publisher.sign(installer);
        std::atomic<bool> cancelled(false);
        // The first call shows that passing a flag that is not set does no harm. The second
        // differs only in the flag, so its failure can come from nothing else.
        EXPECT_TRUE(SignatureCheck::verifyFile(file, signature, publisher.publicPem(), &cancelled));
        cancelled = true;
        EXPECT_FALSE(SignatureCheck::verifyFile(file, signature, publisher.publicPem(), &cancelled));
    }
}

TEST(SignatureCheck, ListSignaturesAreRawEd25519Only)
{
    const QByteArray list("<update><file name=\"a.dll\"/></update>\n");
    Signer publisher("ED25519"), stranger("ED25519"), rsa("RSA");
    const QByteArray signature = publisher.sign(list);
    // A raw Ed25519 signature has 64 bytes, with no encoding around it. The rows below rely on
    // that: index 40 is inside it, and one byte more makes 65.
    ASSERT_EQ(signature.size(), 64);
    // Flipping byte 3 of the list turns "<update>" into "<upeate>". The extra zero byte must not
    // be ignored as padding. The RSA row is a genuine signature under its own key, so it is
    // refused for its kind alone.
    const struct
    {
        const char* name;
        QByteArray data, signature, key;
        bool holds;
    } cases[] = {
        {"signed list", list, signature, publisher.publicPem(), true},
        {"another publisher's key", list, signature, stranger.publicPem(), false},
        {"list changed after signing", flipped(list, 3), signature, publisher.publicPem(), false},
        {"signature damaged", list, flipped(signature, 40), publisher.publicPem(), false},
        {"signature of another length", list, signature + '\0', publisher.publicPem(), false},
        // An RSA signature of the list under its RSA key is not the list's form.
        {"RSA key", list, rsa.sign(list), rsa.publicPem(), false},
        {"no key", list, signature, QByteArray(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignatureCheck::verifyEd25519(c.data, c.signature, c.key), c.holds) << c.name;
    }
}
