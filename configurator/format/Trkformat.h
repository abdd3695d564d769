// trkformat: the small privileged helper that formats a card's block device
// or an image file, so the configurator itself never needs root.
//
//   trkformat own|quick|full DEVICE-OR-IMAGE --label TRKVL [options]
//
// It refuses folders and anything that is neither a block device nor a
// regular image file before touching any mount, refuses fixed disks and a
// device whose size differs from what the caller chose, unmounts the device
// (UDisks2) and refuses it when it is still mounted. Progress goes to
// standard output as "progress N" lines; a "cancel" line on standard input
// stops a full format between steps.
#pragma once

#include "CardBackend.h"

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
};

QString TrkformatUsage();
int TrkformatMain(const QStringList& args, ICardBackend& backend, TrkformatIo& io);

}  // namespace tl::format
