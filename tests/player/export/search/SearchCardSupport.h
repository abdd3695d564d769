// The card the event search tests search: minutes of one-minute recordings
// from 09:58:00, one small camera at 5 frames a second. The generator's
// drive brakes in minute 0, turns right at second 23, sets alarm input 1 at
// 40 and turns left with the brake light at 45 of every minute, and has a
// shock in minute 2; minutes 0 and 2 are event recordings.
#pragma once

#include "player/shell/RecordingRows.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

namespace tl::test {

struct SearchCard {
    explicit SearchCard(int minutes)
    {
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        o.start = QStringLiteral("2024-03-15 09:58:00");
        o.durationSeconds = minutes * 60;
        o.recordingSeconds = 60;
        o.channels = 1;
        o.fps = 5;
        o.width = 64;
        o.height = 48;
        card = samplecard::WriteSampleCard(o);
        root = o.outDir;
        lists = BuildRecordingLists(root);
    }
    TempDir dir;
    samplecard::SampleCardResult card;
    QString root;
    CardRecordings lists;
};

// Three minutes, written once per test program run.
inline const SearchCard& SharedSearchCard()
{
    static const SearchCard c(3);
    return c;
}

}  // namespace tl::test
