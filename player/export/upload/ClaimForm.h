// The claim form of the upload: its check, the random name suffix, the
// copies' names and the one-line side file written beside each copy.
#pragma once

#include "player/core/ClaimFormFields.h"

#include <QDate>
#include <QString>

namespace tl {

// The seven texts the viewer settings keep, and the date and notes typed
// for each upload.
struct ClaimForm : ClaimFormFields {
    QDate accidentDate;
    QString notes;
};

enum class ClaimFormCheck {
    Ok,
    EmptyFields,  // a required field is empty
    LineBreak,    // a one-line field holds a line break (it would end an FTP command)
};

// Required: first and last name, policy number, contact number and
// registration number; company, e-mail and notes may be empty.
ClaimFormCheck CheckClaimForm(const ClaimForm& form);

// True when text holds a CR, LF or NUL.
bool HasLineBreak(const QString& text);

// A text made safe as part of a file name: letters, digits, '-' and '_' stay,
// every other character becomes '-' (a registration number may hold '/',
// blanks or dots).
QString SafeNamePart(const QString& text);

// "_<registration>_<10 hex digits>" from the system's random source.
QString MakeUploadSuffix(const QString& registrationNumber);

// The copy of slot (1 or 2): "<folder>/<base><suffix>_ch<slot><ext>", with
// the source's extension (the export writes MP4), and its side file (".txt").
struct UploadCopyPaths {
    QString copy;
    QString side;
};
UploadCopyPaths MakeUploadCopyPaths(const QString& folder, const QString& baseName, const QString& suffix, int slot,
                                    const QString& sourcePath);

// "first,last,company,policy,contact,email,registration,day,month,year,notes,ch<slot>".
QString UploadSideLine(const ClaimForm& form, int slot);

// The largest exported video the upload takes, in bytes.
inline constexpr qint64 kMaxUploadBytes = 150000000;

// The size text of the upload dialog: "%0.1f Mb" of bytes x 0.000001.
QString UploadSizeText(qint64 bytes);

// Copies source to paths.copy and writes the side line to paths.side.
bool WriteUploadCopy(const QString& source, const UploadCopyPaths& paths, const QString& sideLine,
                     QString* error = nullptr);

}  // namespace tl
