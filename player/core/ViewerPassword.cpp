/*
 * Turns a four-digit viewer password into a salted yescrypt verifier and checks typed numbers
 * against it. Making one draws a salt and hashes the password with it; checking hashes the typed
 * number with the stored verifier as the setting and compares the two texts. A second pair of
 * functions converts the earlier reversible number form, so that old settings can be taken over.
 */
#include "ViewerPassword.h"

#include <crypt.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tl {

namespace {

constexpr char kPrefix[] = "$y$";  // yescrypt
// The earlier scramble: stored = password * factor + offset.
constexpr int kLegacyFactor = 5;
constexpr int kLegacyOffset = 1313;

bool validPassword(int password)
{
    return password >= 1000 && password <= 9999;
}

// crypt's output for the password with the given setting (a salt or a whole
// verifier), or an empty array on failure.
QByteArray hashWith(int password, const QByteArray& setting)
{
    // crypt_data is a large structure, so it lives on the heap; libcrypt expects it zeroed before
    // first use.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const QByteArray phrase = QByteArray::number(password);
    const char* out = crypt_rn(phrase.constData(), setting.constData(), data.get(), int(sizeof(crypt_data)));
    // Failure shows either as a null pointer or as a text starting with an asterisk.
    if (!out || out[0] == '*')
        return {};
    return QByteArray(out);
}

bool sameInConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Runs over the longer text and collects differences without leaving early; a length mismatch
    // is already noted in diff.
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = unsigned(a.size() != b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

}  // namespace

QString MakeViewerPasswordVerifier(int password)
{
    if (!validPassword(password))
        return {};
    char salt[CRYPT_GENSALT_OUTPUT_SIZE] = {};
    // No random bytes given: libcrypt takes them from the system.
    if (!crypt_gensalt_rn(kPrefix, 0, nullptr, 0, salt, int(sizeof salt)) || salt[0] == '*')
        return {};
    return QString::fromLatin1(hashWith(password, QByteArray(salt)));
}

bool CheckViewerPasswordVerifier(int password, const QString& verifier)
{
    if (!validPassword(password) || !IsViewerPasswordVerifier(verifier))
        return false;
    const QByteArray stored = verifier.toLatin1();
    // crypt takes method, cost and salt from the front of the stored text, so the right password
    // reproduces the whole verifier.
    const QByteArray typed = hashWith(password, stored);
    return !typed.isEmpty() && sameInConstantTime(typed, stored);
}

bool IsViewerPasswordVerifier(const QString& text)
{
    // Printable ASCII without blanks survives toLatin1 and the trimming done when settings are
    // read.
    if (!text.startsWith(QLatin1String(kPrefix)) || text.size() > 512)
        return false;
    for (const QChar c : text)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return false;
    return true;
}

int DecodeLegacyViewerPassword(const QString& text)
{
    bool ok = false;
    const int stored = text.trimmed().toInt(&ok);
    // Accepts 6313 to 51308, the scrambled forms of 1000 and 9999, so the "0" of no password is
    // refused here.
    if (!ok || stored < 1000 * kLegacyFactor + kLegacyOffset || stored > 9999 * kLegacyFactor + kLegacyOffset)
        return 0;
    // 7483 less 1313 is 6170, which divides by 5 to 1234; 7484 leaves a remainder and is no
    // scrambled password.
    if ((stored - kLegacyOffset) % kLegacyFactor != 0)
        return 0;
    const int password = (stored - kLegacyOffset) / kLegacyFactor;
    return validPassword(password) ? password : 0;
}

QString EncodeLegacyViewerPassword(int password)
{
    return validPassword(password) ? QString::number(password * kLegacyFactor + kLegacyOffset) : QStringLiteral("0");
}

}  // namespace tl
