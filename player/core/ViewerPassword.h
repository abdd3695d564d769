// The viewer password (a number from 1000 to 9999) as the settings file keeps
// it: a salted one-way verifier made with yescrypt, in crypt's text form
// ("$y$<parameters>$<salt>$<hash>"). "0" means that no password is set.
#pragma once

#include <QString>

namespace tl {

// A fresh verifier of a password 1000-9999 (a new random salt each time), or
// an empty text when the password is out of range or hashing failed.
QString MakeViewerPasswordVerifier(int password);

// True when the verifier was made for this password. The comparison takes
// the same time wherever the texts differ.
bool CheckViewerPasswordVerifier(int password, const QString& verifier);

// True when the text has the form of a verifier this program writes.
bool IsViewerPasswordVerifier(const QString& text);

// The password of the earlier stored form (a plain decimal number made by a
// reversible scramble), or 0 when the text is not such a value.
int DecodeLegacyViewerPassword(const QString& text);
// The earlier stored form of a password; only tests need it, to make files
// as the earlier program wrote them.
QString EncodeLegacyViewerPassword(int password);

}  // namespace tl
