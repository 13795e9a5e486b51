/*
 * Builds and checks PBKDF2-SHA256 digests through Qt's password digestor. make and makeWithSalt
 * derive a 32-byte key and format it with the scheme, the iteration count and the base64 salt.
 * verify splits that text back into fields and rejects any malformed field. It then derives again
 * with the stored salt and count, and compares every byte without an early exit.
 */
#include "sim/installation/PinHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace veltra::sim::PinHash {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kDigestBytes = 32;
// Caps the iteration count that verify accepts, which bounds how long a single check can take.
constexpr int kMaxIterations = 10'000'000;

QByteArray bytesOf(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

QByteArray derive(std::string_view secret, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, bytesOf(secret), salt, iterations,
                                              kDigestBytes);
}

std::string format(const QByteArray& salt, const QByteArray& digest, int iterations) {
    return std::string(kScheme) + '$' + std::to_string(iterations) + '$' + salt.toBase64().toStdString() + '$' +
           digest.toBase64().toStdString();
}

// ORs together the XOR of every byte pair, so the loop runs the full length wherever the bytes
// differ; only a length mismatch returns early.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

std::string make(std::string_view secret, int iterations) {
    QByteArray salt(16, Qt::Uninitialized);
    // Fills the salt as four 32-bit words; 16 is a multiple of 4, so all 16 bytes are written.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return format(salt, derive(secret, salt, iterations), iterations);
}

std::string makeWithSalt(std::string_view secret, std::string_view salt, int iterations) {
    const QByteArray s = bytesOf(salt);
    return format(s, derive(secret, s, iterations), iterations);
}

bool verify(std::string_view secret, std::string_view digest) {
    const QList<QByteArray> parts = bytesOf(digest).split('$');
    if (parts.size() != 4 || parts[0] != bytesOf(kScheme)) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2]);
    const QByteArray expected = QByteArray::fromBase64(parts[3]);
    // An empty salt, or a key that is not 32 bytes long, cannot come from format, so the text is
    // refused before any derivation.
    if (salt.isEmpty() || expected.size() != kDigestBytes) return false;
    return constantTimeEquals(derive(secret, salt, iterations), expected);
}

}  // namespace veltra::sim::PinHash
