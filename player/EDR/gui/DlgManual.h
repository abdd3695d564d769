// The analysis window: a modeless window for a day's driving logs. Its panel
// lays out the button bar (zoom, map and print) across the top, the day graph
// page on the left, the drive list with its calendar on the right (220
// pixels) and the status line along the bottom (18 pixels). The keys ",",
// "." move the day graph's cursor by a pixel and "<", ">" by a second; the
// player's other shortcuts are swallowed here, except those the main frame
// offers to every window (their command numbers from 32768 up), which go to
// it. Closing the window hides it and clears the drive list and the database.
//
// The bar's buttons and the picture-adjustment keys leave the window as
// frameCommand(id), the drive list's LOAD as WM_USER_EDA_LOAD to the load
// target; the owner (the main frame) connects them and answers the load with
// RunLoad().
//
// GUI thread only; RunLoad runs the loader thread while its modal progress
// window shows.
#pragma once

#include "player/core/BmpCtrl.h"

#include <QDialog>

#include <functional>
#include <vector>

class QPushButton;

namespace tl {

class CEDADatabase;
class CHXButton;
class CSkinStore;
class CWndGraph;
class CWndList;
class CWndStatus;
class CDlgEDALoading;
class CEDALoaderThread;
struct EDALoadRow;
struct ViewerSettingsValues;

// Commands of the analysis window to the main frame.
namespace edacmd {
inline constexpr int ID_DRIVING_ANALYSIS = 180;
inline constexpr int ID_EDA_MAPWINDOW = 228;
inline constexpr int ID_EDA_ZOOM = 32786;
inline constexpr int ID_EDA_PRINT = 32787;
inline constexpr int ID_EDA_CURSOR_LEFT = 32793;
inline constexpr int ID_EDA_CURSOR_RIGHT = 32794;
inline constexpr int ID_EDA_SECOND_BACK = 32798;
inline constexpr int ID_EDA_SECOND_FORWARD = 32799;
}  // namespace edacmd

// The bar across the top: three skinned buttons on a stretched background;
// it also keeps the two report forms the report pages draw on.
class CPanelEDRMenu : public QWidget {
    Q_OBJECT
public:
    enum : int { kMapId = 1534, kZoomId = 1535, kPrintId = 1536 };
    CPanelEDRMenu(const CEDADatabase& db, const CSkinStore* skins, QWidget* parent = nullptr);
    ~CPanelEDRMenu() override;

    CHXButton* Button(int id) const;
    const CBmpCtrl& DailyReportForm() const { return m_dailyForm; }
    const CBmpCtrl& ZoomReportForm() const { return m_zoomForm; }

    void OnMapWindow();
    void OnZoom();
    // Only while an analysed drive is loaded.
    void OnPrint();

    // The buttons' tool tips in the language loaded now.
    void LoadTexts();

signals:
    void frameCommand(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CEDADatabase& m_db;
    CHXButton* m_zoom;
    CHXButton* m_map;
    CHXButton* m_print;
    CBmpCtrl m_background;
    CBmpCtrl m_dailyForm;
    CBmpCtrl m_zoomForm;
};

class CPanelManual : public QWidget {
    Q_OBJECT
public:
    CPanelManual(CEDADatabase& db, const ViewerSettingsValues* settings, const CSkinStore* skins,
                 QWidget* parent = nullptr);

    CPanelEDRMenu& Menu() { return *m_menu; }
    CWndStatus& Status() { return *m_status; }
    CWndList& List() { return *m_list; }
    CWndGraph& Graph() { return *m_graph; }

    void Layout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPanelEDRMenu* m_menu;
    CWndStatus* m_status;
    CWndList* m_list;
    CWndGraph* m_graph;
};

class CDlgManual : public QDialog {
    Q_OBJECT
public:
    // settings may be null (the defaults), skins null (buttons without
    // pictures); all must outlive the window.
    CDlgManual(CEDADatabase& db, const ViewerSettingsValues* settings, const CSkinStore* skins,
               QWidget* parent = nullptr);
    ~CDlgManual() override;

    CPanelManual& Panel() { return *m_panel; }
    CWndList& List();
    CWndGraph& Graph();
    CWndStatus& Status();

    // The main frame's shortcut table: the command of a key, 0 for none.
    std::function<int(int key, Qt::KeyboardModifiers mods)> accelerator;

    // Loads the checked logs of the drive list with the progress window:
    // the rows are taken now, the loader thread fills a database of its own,
    // and when it has ended the window's database takes the result over
    // (Accepted) or is emptied (Rejected: cancelled, or no loader). The day
    // graph page and the status line then show what the database holds.
    int RunLoad();
    // The progress window of the load in progress; null between loads.
    CDlgEDALoading* Loading() const { return m_loading; }
    // Starts the loader for the progress window (tests may replace it).
    std::function<bool(CEDALoaderThread&, std::vector<EDALoadRow>, CDlgEDALoading&)> startLoader;

    // The language changed: the title and every part's texts again.
    void LanguageChanged();

    void OnCursorLeft();
    void OnCursorRight();
    void OnSecondBack();
    void OnSecondForward();

signals:
    // A command for the main frame: the bar's buttons and the frame's
    // shortcuts pressed in this window.
    void frameCommand(int id);
    // A load has ended and the database holds its result (or nothing).
    void loadFinished(int result);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    CPanelManual* m_panel;
    CDlgEDALoading* m_loading = nullptr;
};

// The window's client size: the layout's 677 x 351 dialog units, widened
// where the day graph page would cut the result panel's figures.
QSize AnalysisWindowSize();

}  // namespace tl
