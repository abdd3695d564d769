// Fakes of the main frame for the recording list, the tool strip and the
// openers, and the built skin pack.
#pragma once

#include "player/shell/CardOpening.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/PanelToolMenu.h"

#include "player/core/SkinStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace tl::test {

// The description is loaded on the first call and kept for the rest of the process. As the
// function is inline, all test files of one program share the same store.
inline const CSkinStore& BuiltSkins()
{
    static CSkinStore store = [] {
        CSkinStore s;
        s.LoadDescription(QStringLiteral(TL_BIN_DIR "/Tracklens.dsc"));
        return s;
    }();
    return store;
}

// Stands in for the main frame: tests set options and eventListVisible, then read back the
// recorded calls.
struct FakeListHost : RecordingListHost {
    void OpenListedFile(const QString& path, int memoFlag) override
    {
        // Both lists grow together, so memoFlags[i] belongs to opened[i].
        opened.append(path);
        memoFlags.push_back(memoFlag);
    }
    RowOptions ListRowOptions() const override { return options; }
    // Only counts: eventListVisible stays as the test set it, here and in ShowEventList.
    void HideEventList() override { ++eventListHidden; }
    bool IsEventListVisible() const override { return eventListVisible; }
    void ShowEventList() override { ++eventListShown; }
    void SeekToRecordingEnd() override { ++seeksToEnd; }
    void SetPlaybackMask(const MosaicRegions& m) override
    {
        // Keeps the last mask only; masksSet tells how many came.
        mask = m;
        ++masksSet;
    }

    RowOptions options;
    QStringList opened;
    std::vector<int> memoFlags;
    int eventListHidden = 0;
    bool eventListVisible = false;
    int eventListShown = 0;
    int seeksToEnd = 0;
    MosaicRegions mask{};
    int masksSet = 0;
};

// An empty file at path (folders made).
inline void Touch(const QString& path)
{
    // WriteOnly also empties a file that is already there.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

}  // namespace tl::test
