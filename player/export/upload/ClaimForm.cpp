/*
 * Turns a typed claim form into what the upload sends: a copy of the video under a distinctive
 * name and a one-line text file beside it. MakeUploadSuffix yields the suffix that
 * MakeUploadCopyPaths builds into both names, and WriteUploadCopy then fills those paths, taking
 * the text from UploadSideLine. The functions share no state. HasLineBreak serves both the form
 * check here and the FTP command sender.
 */
#include "player/export/upload/ClaimForm.h"

#include "common/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace tl {

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

ClaimFormCheck CheckClaimForm(const ClaimForm& form)
{
    // Emptiness is tested first, so a form with both faults reports EmptyFields. A field of blanks
    // is not empty and passes.
    for (const QString* field : {&form.nameFirst, &form.nameLast, &form.policyNumber, &form.contactNumber,
                                 &form.registrationNumber})
        if (field->isEmpty())
            return ClaimFormCheck::EmptyFields;
    // This list adds company and e-mail, which may be empty but may not hold a break.
    for (const QString* field : {&form.nameFirst, &form.nameLast, &form.company, &form.policyNumber,
                                 &form.contactNumber, &form.email, &form.registrationNumber})
        if (HasLineBreak(*field))
            return ClaimFormCheck::LineBreak;
    return ClaimFormCheck::Ok;
}

QString SafeNamePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Replaces one for one, so the length stays: "AB 12/3" becomes "AB-12-3". Letters of any
    // script count as letters.
    for (const QChar c : text)
        out += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('-');
    return out;
}

QString MakeUploadSuffix(const QString& registrationNumber)
{
    // The mask keeps 40 bits, which is exactly ten hex digits; smaller values are padded, so 0x1f
    // gives "000000001f". The cleaned registration holds no '%', so the second arg() cannot hit a
    // marker inside it.
    const quint64 value = QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFull;
    return QStringLiteral("_%1_%2").arg(SafeNamePart(registrationNumber)).arg(value, 10, 16, QLatin1Char('0'));
}

UploadCopyPaths MakeUploadCopyPaths(const QString& folder, const QString& baseName, const QString& suffix, int slot,
                                    const QString& sourcePath)
{
    const QString ext = QFileInfo(sourcePath).suffix();
    // Base "trip", suffix "_AB-12_000000001f" and slot 2 give "trip_AB-12_000000001f_ch2", to
    // which ".mp4" or ".txt" is added.
    const QString stem = baseName + suffix + QStringLiteral("_ch") + QString::number(slot);
    UploadCopyPaths paths;
    paths.copy = QDir(folder).filePath(ext.isEmpty() ? stem : stem + QLatin1Char('.') + ext);
    paths.side = QDir(folder).filePath(stem + QStringLiteral(".txt"));
    return paths;
}

QString UploadSideLine(const ClaimForm& form, int slot)
{
    // Joined, never formatted: a typed "%1" is text, not a marker.
    const QDate d = form.accidentDate;
    // The order is the file's format. Day and month are not padded: 5 March 2024 gives "5,3,2024".
    const QStringList fields{form.nameFirst,
                             form.nameLast,
                             form.company,
                             form.policyNumber,
                             form.contactNumber,
                             form.email,
                             form.registrationNumber,
                             QString::number(d.day()),
                             QString::number(d.month()),
                             QString::number(d.year()),
                             form.notes,
                             QStringLiteral("ch") + QString::number(slot)};
    return fields.join(QLatin1Char(','));
}

QString UploadSizeText(qint64 bytes)
{
    return QString::asprintf("%0.1f Mb", double(bytes) * 0.000001);
}

bool WriteUploadCopy(const QString& source, const UploadCopyPaths& paths, const QString& sideLine, QString* error)
{
    QFile in;
    QString reason;
    if (!OpenRegularFile(in, source, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    AtomicFile out(paths.copy);
    if (!out.open()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Left uninitialized because just the n bytes that read() filled are written out.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            if (error)
                *error = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n)) {
            if (error)
                *error = out.errorString();
            return false;
        }
    }
    // Reached after read() has returned 0; a read or write error returns before the commit.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Written last, so a side file appears after its copy is complete.
    return WriteFileAtomically(paths.side, sideLine.toUtf8(), error);
}

}  // namespace tl
