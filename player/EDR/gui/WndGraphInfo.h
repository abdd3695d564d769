// The result panel: the 100-pixel strip above the day graphs with the
// figures of the loaded drive (period, ids, driving time, distance, speeds,
// and each event's count with its rate or its time with its share). It
// keeps nothing: every paint reads the database's result and the language
// file anew. Black without records. GUI thread only.
#pragma once

#include <QWidget>

namespace tl {

class CEDADatabase;
struct ViewerSettingsValues;

class CWndGraphInfo : public QWidget {
    Q_OBJECT
public:
    CWndGraphInfo(const CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent = nullptr);

    void DrawResult(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
};

}  // namespace tl
