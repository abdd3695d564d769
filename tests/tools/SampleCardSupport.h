// A tiny sample card shared by the tool tests: 25 seconds in recordings of
// five, two channels of 160x120 at 10 frames a second, across an hour
// boundary, with a password and the damaged cases.
#pragma once

#include "player/core/MediaWalker.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QFile>

#include <memory>

namespace tl::test {

inline samplecard::SampleCardOptions TinyCardOptions(const QString& out)
{
    samplecard::SampleCardOptions o;
    o.outDir = out;
    o.start = QStringLiteral("2024-03-15 09:59:50");
    o.durationSeconds = 25;
    o.recordingSeconds = 5;
    o.channels = 2;
    o.fps = 10;
    o.width = 160;
    o.height = 120;
    o.zoneMinutes = 540;
    o.password = 1234;
    o.damaged = true;
    return o;
}

struct TinyCard {
    TempDir dir;
    samplecard::SampleCardResult result;
};

// Written once per test program run.
inline const TinyCard& SharedTinyCard()
{
    static const std::unique_ptr<TinyCard> card = [] {
        auto c = std::make_unique<TinyCard>();
        c->result = samplecard::WriteSampleCard(TinyCardOptions(c->dir.file(QStringLiteral("card"))));
        return c;
    }();
    return *card;
}

// Channel 0's video of a media file as a raw H.264 stream (the 40-byte frame
// headers stripped), or only its video frame onlyFrame.
inline QByteArray Channel0Stream(const QString& mdt, int onlyFrame = -1)
{
    const WalkResult walk = WalkMediaFile(mdt);
    QFile f(mdt);
    const QByteArray file = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QByteArray out;
    int n = 0;
    for (const WalkedRecord& w : walk.records) {
        if (w.info.kind != kFrameVideo || w.info.channel != 0)
            continue;
        if (onlyFrame < 0 || n == onlyFrame)
            out += file.mid(qsizetype(w.info.dataOffset) + 40, qsizetype(w.info.dataSize) - 40);
        ++n;
    }
    return out;
}

}  // namespace tl::test
