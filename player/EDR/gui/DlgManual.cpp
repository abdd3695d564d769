/*
 * Builds the analysis window from a button bar, a drive list, a graph page and a status line
 * around one shared CEDADatabase. A load request arrives as a user message; RunLoad then has the
 * loader thread fill a separate database behind a modal progress window and takes the result over
 * once the thread is joined, after which graph page and status line are refreshed. Keys are caught
 * by an event filter on the whole application and become cursor steps or a frameCommand, the
 * signal that also carries the bar's buttons to the owner.
 */
#include "DlgManual.h"

#include "DlgEDALoading.h"
#include "WndGraph.h"
#include "WndList.h"
#include "WndStatus.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDALoader.h"
#include "player/control/ControlFonts.h"
#include "player/control/HXButton.h"
#include "player/control/SkinLoaders.h"
#include "player/core/SkinStore.h"
#include "player/core/ViewerSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace tl {

namespace {

constexpr int kBarHeight = 35;
constexpr int kListWidth = 220;
constexpr int kStatusHeight = 18;

QString Tip(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return GetLangText(QStringLiteral("ToolTip"), k, k);
}

}  // namespace

QSize AnalysisWindowSize()
{
    // 677 x 351 dialog units of the 8-point dialog font (6 x 13 pixels a
    // character), widened so that the day graph page keeps 900 pixels.
    const int width = std::max(677 * 6 / 4, 900 + kListWidth);
    // In whole pixels 677 * 6 / 4 is 1015 and 900 + 220 is 1120, so the width is 1120; the height
    // 351 * 13 / 8 comes to 570.
    return {width, 351 * 13 / 8};
}

// ---- CPanelEDRMenu ---------------------------------------------------------------

CPanelEDRMenu::CPanelEDRMenu(const CEDADatabase& db, const CSkinStore* skins, QWidget* parent)
    : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("PanelTool"));
    // An empty store takes the place of a null skins pointer, so the loads below need no null
    // checks; it is static so that the reference stays valid.
    static const CSkinStore noSkins;
    const CSkinStore& store = skins ? *skins : noSkins;
    store.LoadBitmap(52, m_dailyForm);
    store.LoadBitmap(53, m_zoomForm);
    m_zoom = new CHXButton(this);
    m_map = new CHXButton(this);
    m_print = new CHXButton(this);
    struct Spec {
        CHXButton* button;
        int skin, id, x;
        const char* glyph;  // without the skin pack
    };
    const Spec specs[] = {
        {m_zoom, 54, kZoomId, 5, "\u2315"},
        {m_map, 55, kMapId, 45, "\u2316"},
        {m_print, 56, kPrintId, 85, "\u2399"},
    };
    for (const Spec& s : specs) {
        // When the store gives no picture, the button gets the same place and size by hand and a
        // glyph as its face.
        if (!LoadButtonImage(store, s.skin, *s.button, s.id, std::uint16_t(s.x), 3, 40, 30, this)) {
            s.button->setParent(this);
            s.button->setGeometry(s.x, 3, 40, 30);
            s.button->SetWindowText(QString::fromUtf8(s.glyph));
            s.button->show();
        }
        s.button->setObjectName(QString::number(s.id));
    }
    LoadTexts();
    store.LoadBitmap(57, m_background);
    connect(m_zoom, &QAbstractButton::clicked, this, &CPanelEDRMenu::OnZoom);
    connect(m_map, &QAbstractButton::clicked, this, &CPanelEDRMenu::OnMapWindow);
    connect(m_print, &QAbstractButton::clicked, this, &CPanelEDRMenu::OnPrint);
}

CPanelEDRMenu::~CPanelEDRMenu() = default;

void CPanelEDRMenu::LoadTexts()
{
    m_zoom->setToolTip(Tip("ZOOM"));
    m_map->setToolTip(Tip("MAPWINDOW"));
    m_print->setToolTip(Tip("PRINT"));
}

CHXButton* CPanelEDRMenu::Button(int id) const
{
    switch (id) {
    case kZoomId: return m_zoom;
    case kMapId: return m_map;
    case kPrintId: return m_print;
    default: return nullptr;
    }
}

void CPanelEDRMenu::OnMapWindow()
{
    emit frameCommand(edacmd::ID_EDA_MAPWINDOW);
}

void CPanelEDRMenu::OnZoom()
{
    emit frameCommand(edacmd::ID_EDA_ZOOM);
}

void CPanelEDRMenu::OnPrint()
{
    // The test is made at the click: the button stays enabled, and without an analysed drive a
    // click does nothing.
    if (m_db.analyzed != 0)
        emit frameCommand(edacmd::ID_EDA_PRINT);
}

void CPanelEDRMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_background.bitmap.isNull())
        p.fillRect(rect(), QColor(38, 44, 52));
    else
        p.drawImage(rect(), m_background.bitmap);
}

// ---- CPanelManual ------------------------------------------------------------------

CPanelManual::CPanelManual(CEDADatabase& db, const ViewerSettingsValues* settings, const CSkinStore* skins,
                           QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("EDAPanel"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_menu = new CPanelEDRMenu(db, skins, this);
    m_status = new CWndStatus(db, this);
    m_list = new CWndList(db, this);
    m_graph = new CWndGraph(db, settings, this);
    m_graph->setObjectName(QStringLiteral("WndGraph"));
    // The status line has no cursor signal of its own, so the graph page triggers its repaint;
    // qOverload picks the update() without arguments.
    connect(m_graph, &CWndGraph::CursorChanged, m_status, qOverload<>(&QWidget::update));
}

void CPanelManual::Layout()
{
    const int w = width();
    const int h = height();
    // At 1120 x 570 the middle is 570 - 18 - 35 = 517 high and the graph 1120 - 220 = 900 wide.
    // The clamp keeps a panel lower than 53 pixels from giving a negative height.
    const int middle = std::max(0, h - kStatusHeight - kBarHeight);
    m_menu->setGeometry(0, 0, w, kBarHeight);
    m_list->setGeometry(w - kListWidth, kBarHeight, kListWidth, middle);
    m_graph->setGeometry(0, kBarHeight, std::max(0, w - kListWidth), middle);
    m_status->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
}

void CPanelManual::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CPanelManual::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor edge(24, 28, 24);
    const int w = width();
    const int h = height();
    p.fillRect(QRect(0, 30, 2, h - 30), edge);
    p.fillRect(QRect(w - 2, 30, 2, h - 30), edge);
    p.fillRect(QRect(0, h - 2, w, 2), edge);
}

// ---- CDlgManual ----------------------------------------------------------------------

CDlgManual::CDlgManual(CEDADatabase& db, const ViewerSettingsValues* settings, const CSkinStore* skins,
                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_db(db), m_settings(settings)
{
    setObjectName(QStringLiteral("CDlgManual"));
    setModal(false);
    setWindowTitle(Tip("DRIVELOG"));
    m_panel = new CPanelManual(db, settings, skins, this);
    setFixedSize(AnalysisWindowSize());
    m_panel->setGeometry(rect());
    // Loads are answered here unless the owner takes them.
    List().SetLoadTarget(this);
    connect(&m_panel->Menu(), &CPanelEDRMenu::frameCommand, this, &CDlgManual::frameCommand);
    // The keys of the window and its children pass here first.
    qApp->installEventFilter(this);
}

CDlgManual::~CDlgManual()
{
    // Removed here rather than left to the base destructors, so that no event reaches the filter
    // while the window's parts are torn down.
    qApp->removeEventFilter(this);
}

void CDlgManual::LanguageChanged()
{
    setWindowTitle(Tip("DRIVELOG"));
    m_panel->Menu().LoadTexts();
    List().LoadTexts();
    Graph().SpeedGraph().Grid().LoadTexts();
    Graph().GGraph().Grid().LoadTexts();
    // The status line and the result panel draw their words at each paint.
    m_panel->update();
    // findChildren goes through all levels, so widgets nested inside the graph page and the list
    // are repainted too.
    for (QWidget* w : m_panel->findChildren<QWidget*>())
        w->update();
}

CWndList& CDlgManual::List()
{
    return m_panel->List();
}

CWndGraph& CDlgManual::Graph()
{
    return m_panel->Graph();
}

CWndStatus& CDlgManual::Status()
{
    return m_panel->Status();
}

void CDlgManual::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_panel->setGeometry(rect());
}

int CDlgManual::RunLoad()
{
    CEDALoaderThread loader;
    CDlgEDALoading dialog(this);
    dialog.start = 0;
    dialog.total = List().Model().rowCount();
    // The rows as they stand now: the loader never reads the list itself.
    std::vector<EDALoadRow> rows = List().Rows();
    static const ViewerSettingsValues defaults;
    const ViewerSettingsValues& settings = m_settings ? *m_settings : defaults;
    // The rows are moved out, so this can run only once; the dialog keeps to that by starting its
    // load at the first show alone. The captures by reference hold because exec returns before
    // these locals go.
    dialog.startLoading = [&](CDlgEDALoading& d) {
        if (startLoader)
            return startLoader(loader, std::move(rows), d);
        return loader.Start(std::move(rows), settings, &d);
    };
    // Points at a local object, so it is set only while exec runs.
    m_loading = &dialog;
    const int result = dialog.exec();
    m_loading = nullptr;
    // The thread can still be running when its done message is handled, so it is joined before its
    // database is touched.
    loader.Join();
    // In every other case the database is emptied, so the result of an earlier load does not stay
    // on display after a cancel.
    if (result == QDialog::Accepted && loader.Started())
        m_db.TakeLoad(std::move(loader.Database()));
    else
        m_db.Reset();
    Graph().UpdateFromAnalysis();
    Status().update();
    emit loadFinished(result);
    return result;
}

void CDlgManual::OnCursorLeft()
{
    Graph().MoveCursorLeft();
}

void CDlgManual::OnCursorRight()
{
    Graph().MoveCursorRight();
}

void CDlgManual::OnSecondBack()
{
    Graph().StepCursorBack();
}

void CDlgManual::OnSecondForward()
{
    Graph().StepCursorForward();
}

// Compares the typed text and not the key code, so the four cursor keys work wherever the keyboard
// layout puts these characters. Returns true when the key is used up and must not reach the
// focused widget.
bool CDlgManual::handleKey(QKeyEvent* e)
{
    const QString text = e->text();
    if (text == QLatin1String(",")) {
        OnCursorLeft();
        return true;
    }
    if (text == QLatin1String(".")) {
        OnCursorRight();
        return true;
    }
    if (text == QLatin1String("<")) {
        OnSecondBack();
        return true;
    }
    if (text == QLatin1String(">")) {
        OnSecondForward();
        return true;
    }
    const int id = accelerator ? accelerator(e->key(), e->modifiers()) : 0;
    // A key without a command goes on to the widget that has the focus, which keeps ordinary keys
    // working in the list and calendar.
    if (id == 0)
        return false;
    // The frame's commands reach it; the play keys do nothing here.
    if (id >= 32768 && id < 61440)
        emit frameCommand(id);
    // A known command is used up even when it is not sent on: 228 would end here, while 32786 goes
    // to the owner.
    return true;
}

bool CDlgManual::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sees events of the whole application; the test on window() leaves out other
        // top-level windows, such as the progress dialog.
        if (w && w->window() == this && isVisible()) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Qt sends this event ahead of the KeyPress for the same key; acting on both would
            // move the cursor twice.
            if (event->type() == QEvent::ShortcutOverride)
                return false;
            return handleKey(key);
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CDlgManual::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message != msg::WM_USER_EDA_LOAD)
            return QDialog::event(e);
        RunLoad();
        m->result = 0;
        return true;
    }
    return QDialog::event(e);
}

void CDlgManual::reject()
{
    // Escape does not close the window; the close button does.
}

void CDlgManual::closeEvent(QCloseEvent* event)
{
    // The list is cleared first, so that the graph page and the status line pick up the emptied
    // state.
    List().Clear();
    Graph().UpdateFromAnalysis();
    Status().update();
    // QDialog::closeEvent would call reject, which does nothing here, and then ignore the event
    // because the window is still visible; so the event is accepted and the window hidden
    // directly.
    event->accept();
    hide();
}

}  // namespace tl
