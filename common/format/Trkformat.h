// trkformat: the small privileged helper that formats a card's block device
// or an image file, so the configurator itself never needs root.
//
//   trkformat own|quick|full DEVICE-OR-IMAGE --label TRKVL [options]
//
// The target is opened once, without following a symbolic link, and every
// check and every write goes through that descriptor (mkfs.fat gets it as
// /proc/self/fd/N), so that nothing put at the path meanwhile is formatted.
// Before touching any mount it refuses folders and anything that is neither
// a block device nor a regular image file, image files when started through
// pkexec (an image never needs root), fixed storage (see RemovableRefusal),
// a device whose size differs from what the caller chose and FAT32 sizes
// the format cannot make; it unmounts the device (UDisks2) and refuses it
// when it is still mounted. Progress goes to standard output as "progress N"
// lines; a "cancel" line on standard input stops a full format between
// steps.
#pragma once

#include "CardBackend.h"
#include "FormatTarget.h"

#include <unistd.h>

#include <QStringList>
#include <QTextStream>

#include <functional>

namespace tl::format {

enum TrkformatExit : int {
    kTrkformatOk = 0,
    kTrkformatFailed = 1,
    kTrkformatCancelled = 2,
    kTrkformatRefused = 3,
    kTrkformatUsage = 64,
};

struct TrkformatIo {
    QTextStream& out;
    QTextStream& err;
    std::function<bool()> cancelled = [] { return false; };
    QString mkfsProgram;  // empty: mkfs.fat from the search path or /usr/sbin, /sbin
    FormatCaller caller = {getuid(), false};  // the program sets it from PKEXEC_UID
    QString sysfsRoot = QStringLiteral("/sys");
    // Called once the target is open and checked and nothing is written yet
    // (tests change the path here).
    std::function<void()> afterChecks;
};

QString TrkformatUsage();
int TrkformatMain(const QStringList& args, ICardBackend& backend, TrkformatIo& io);

}  // namespace tl::format
