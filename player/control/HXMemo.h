// The recording list's memo panel: the memo stored beside a backed-up
// recording, a title line and up to six lines of text on a dark background.
#pragma once

#include "MemoFile.h"

#include <QWidget>

namespace tl {

class CHXMemo : public QWidget {
    Q_OBJECT
public:
    explicit CHXMemo(QWidget* parent = nullptr);

    // Reads the memo file; false (the panel keeps its memo) when it cannot be
    // read. The caller repaints.
    bool LoadMemoFile(const QString& path);
    void SetMemo(const MemoText& memo) { m_memo = memo; }
    const MemoText& Memo() const { return m_memo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MemoText m_memo;
};

}  // namespace tl
