// What the main frame asks of the recording list window: its file-list
// paths, filling its file-list tab, showing it and opening its selected row
// (which comes back to the frame as an opened listed recording). The frame
// has a plain list until the recording list window takes this place.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tl {

class IRecordingList {
public:
    virtual ~IRecordingList() = default;
    virtual void ClearLists() = 0;
    virtual void SetFilePaths(const QStringList& paths) = 0;
    virtual QStringList FilePaths() const = 0;
    // Fills the file-list tab from the file-list paths, sorted by the times
    // in their names; the number of rows.
    virtual int AddFile() = 0;
    virtual void ShowFileList() = 0;
    // Opens the selected row (the first after AddFile).
    virtual void OpenSelectedFile() = 0;
    // The path lists of the active tab (for the next-file rule).
    virtual QStringList ActiveList() const = 0;
    // Opens the recording after (next 1) or before (0) the playing one for
    // continuous play; non-zero when one was opened.
    virtual int PlayAdjacentFile(int /*next*/) { return 0; }
    // The text of the selected row of the active tab (the event list's
    // title); empty when none is selected.
    virtual QString SelectedEntryText() const { return {}; }
    // The window itself, when there is one (hidden by the frame).
    virtual class QWidget* Window() { return nullptr; }
    // Backup sets handed over by the backup browser: their media data files
    // and memo files, put in time order together, fill the file-list tab
    // with the memo box; the first is opened with its privacy mask and the
    // window shown. The number of entries listed.
    virtual int OpenBackupSets(const QStringList& /*media*/, const QStringList& /*memos*/) { return 0; }
};

// The frame's own list: the file-list paths that exist, in time order; opens
// the first through `open` (path, mask-given flag).
class PlainRecordingList final : public IRecordingList {
public:
    using Open = std::function<void(const QString& path, int maskGiven)>;
    explicit PlainRecordingList(Open open) : m_open(std::move(open)) {}

    void ClearLists() override
    {
        m_paths.clear();
        m_rows.clear();
    }
    void SetFilePaths(const QStringList& paths) override { m_paths = paths; }
    QStringList FilePaths() const override { return m_paths; }
    int AddFile() override;
    void ShowFileList() override {}
    void OpenSelectedFile() override;
    QStringList ActiveList() const override { return m_rows; }

private:
    Open m_open;
    QStringList m_paths;
    QStringList m_rows;
};

}  // namespace tl
