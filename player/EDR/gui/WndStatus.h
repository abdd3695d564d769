// The analysis status line: the 18-pixel line along the bottom of the
// analysis window that tells whether an analysed drive is loaded and which
// second the day graph's cursor selects. It keeps nothing: every paint reads
// the database and the language file. WM_USER_FRAME_CHANGED repaints it.
// GUI thread only.
#pragma once

#include <QWidget>

namespace tl {

class CEDADatabase;

class CWndStatus : public QWidget {
    Q_OBJECT
public:
    explicit CWndStatus(const CEDADatabase& db, QWidget* parent = nullptr);

    void Draw(QPainter& painter, QSize size);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const CEDADatabase& m_db;
};

}  // namespace tl
