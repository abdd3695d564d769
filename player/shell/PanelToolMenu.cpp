/*
 * Builds the tool menu from a table of buttons and turns their clicks into calls on the host. The
 * constructor creates one button for each row of kButtons; after that, Button finds them by
 * identifier for enabling, hiding and placing. User messages for loaded data, layout and language
 * arrive in event and go to the matching method. The menu carries out no command itself: loading,
 * saving and changes to the frame are left to the host. It only keeps its own buttons in step with
 * them.
 */
#include "PanelToolMenu.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/control/HXButton.h"
#include "player/control/SkinLoaders.h"
#include "player/core/SkinStore.h"
#include "player/shell/ShellRules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>

namespace tl {

namespace {

// One row of the button table. A button in the tool row needs just a row here and a case in
// onClicked, plus an entry in kReloadedTips or kDataButtons if it follows the language or the
// loaded data.
struct ButtonSpec {
    int id;
    int skin;
    int x;              // -1: a window button, placed on every paint; -2: empty rectangle
    const char* tip;    // section ToolTip unless tipSection says otherwise; null: none
    const char* tipSection;
};

// In creation order.
constexpr ButtonSpec kButtons[] = {
    {CPanelToolMenu::kLoadSd, 8, 5, "LOADSD", nullptr},
    {CPanelToolMenu::kLoadFile, 9, 45, "LOADFILE", nullptr},
    {CPanelToolMenu::kCloseData, 10, 85, "CLOSEDATA", nullptr},
    {CPanelToolMenu::kRemoveDrive, 47, 125, "REMOVEDRIVE", nullptr},
    {CPanelToolMenu::kFileList, 12, 167, "FILELIST", nullptr},
    {CPanelToolMenu::kViewInformation, 11, 207, "VIEWINFORMATION", nullptr},
    {CPanelToolMenu::kMapWindow, 44, 247, "MAPWINDOW", nullptr},
    {CPanelToolMenu::kEventSearch, 14, 287, "EVENTSEARCH", nullptr},
    {CPanelToolMenu::kPrivacySet, 15, 329, "PRIVACYSET", nullptr},
    {CPanelToolMenu::kSaveJpg, 16, 369, "SAVEJPG", nullptr},
    {CPanelToolMenu::kSaveAvi, 17, 409, "SAVEAVI", nullptr},
    {CPanelToolMenu::kPrintImage, 18, 449, "PRINTIMAGE", nullptr},
    // Given a place after About so that the track export can be reached.
    {CPanelToolMenu::kSaveMeta, 49, 653, "SAVEMETA", "GUI"},
    {CPanelToolMenu::kBackup, 19, 491, "BACKUP", nullptr},
    {CPanelToolMenu::kBackupView, 20, 531, "BACKUPVIEW", nullptr},
    {CPanelToolMenu::kInitSd, 13, 573, nullptr, nullptr},
    {CPanelToolMenu::kViewerSetting, 51, 573, "VIEWERSETTING", nullptr},
    {CPanelToolMenu::kConfigurator, 21, 693, "CONFIGURATOR", nullptr},
    // The driving analysis gets a button of its own after the configurator.
    {CPanelToolMenu::kDrivingAnalysis, 60, 733, "DRIVELOG", nullptr},
    {CPanelToolMenu::kAbout, 22, 613, "ABOUT", nullptr},
    {CPanelToolMenu::kDefaultFrame, 40, -1, "DEFAULTFRAME", nullptr},
    {CPanelToolMenu::kMinimize, 2, -1, "MINIMIZE", nullptr},
    {CPanelToolMenu::kMaximize, 3, -1, "Maximize", nullptr},
    {CPanelToolMenu::kRestore, 4, -1, "Restore", nullptr},
    {CPanelToolMenu::kExit, 5, -1, "Exit", nullptr},
};

// The buttons whose tips a language change reloads, in that order.
constexpr int kReloadedTips[] = {
    CPanelToolMenu::kLoadSd,      CPanelToolMenu::kLoadFile,     CPanelToolMenu::kCloseData,
    CPanelToolMenu::kRemoveDrive, CPanelToolMenu::kFileList,     CPanelToolMenu::kViewInformation,
    CPanelToolMenu::kMapWindow,   CPanelToolMenu::kEventSearch,  CPanelToolMenu::kPrivacySet,
    CPanelToolMenu::kSaveJpg,     CPanelToolMenu::kSaveAvi,      CPanelToolMenu::kPrintImage,
    CPanelToolMenu::kBackup,      CPanelToolMenu::kBackupView,   CPanelToolMenu::kViewerSetting,
    CPanelToolMenu::kAbout,       CPanelToolMenu::kSaveMeta,     CPanelToolMenu::kConfigurator,
    CPanelToolMenu::kDrivingAnalysis,
};

// The buttons that follow the loaded data.
constexpr int kDataButtons[] = {
    CPanelToolMenu::kBackup,    CPanelToolMenu::kSaveJpg,     CPanelToolMenu::kSaveAvi,
    CPanelToolMenu::kPrintImage, CPanelToolMenu::kCloseData,  CPanelToolMenu::kPrivacySet,
    CPanelToolMenu::kEventSearch, CPanelToolMenu::kFileList,    CPanelToolMenu::kSaveMeta,
    CPanelToolMenu::kDrivingAnalysis,
};

// Gives null for an identifier not in kButtons. ReloadToolTips uses the result unchecked, so
// whatever stands in kReloadedTips must have a row there.
const ButtonSpec* specOf(int id)
{
    for (const ButtonSpec& s : kButtons)
        if (s.id == id)
            return &s;
    return nullptr;
}

// What a window button shows without its picture (no skin pack).
QString windowButtonGlyph(int id)
{
    switch (id) {
    case CPanelToolMenu::kDefaultFrame: return QStringLiteral("#");
    case CPanelToolMenu::kMinimize: return QStringLiteral("\u2013");
    case CPanelToolMenu::kMaximize: return QStringLiteral("\u25A1");
    case CPanelToolMenu::kRestore: return QStringLiteral("\u25AB");
    case CPanelToolMenu::kExit: return QStringLiteral("\u00D7");
    default: return {};
    }
}

QString tipOf(const ButtonSpec& s)
{
    // The row needs a tip name: the constructor checks for it, and kReloadedTips leaves out
    // kInitSd, which has none.
    const QString key = QString::fromLatin1(s.tip);
    const QString section = s.tipSection ? QString::fromLatin1(s.tipSection) : QStringLiteral("ToolTip");
    return GetLangText(section, key, key);
}

}  // namespace

// The host is kept by reference and must outlive the menu. It is already asked for the layout type
// during construction, so it has to be able to answer by then.
CPanelToolMenu::CPanelToolMenu(ToolMenuHost& host, const CSkinStore& skins, QWidget* parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("PanelTool"));
    // With tracking on, mouseMoveEvent is also called while no mouse button is held.
    setMouseTracking(true);
    skins.LoadBitmap(7, m_rowPicture);
    skins.LoadBitmap(6, m_barPicture);
    skins.LoadBitmap(1, m_titlePicture);

    for (const ButtonSpec& s : kButtons) {
        // The menu is the Qt parent and deletes the buttons; m_buttons only holds plain pointers
        // for the lookup.
        auto* button = new CHXButton(this);
        // Buttons of the tool row share one size and row, from y 38 to 67; only x comes from the
        // table.
        int x = s.x, y = 38, w = 40, h = 30;
        if (s.x == -1) {
            // The x of a window button depends on the menu's width, so 0 only holds the place
            // until placeWindowButtons runs.
            x = 0;
            y = 7;
            w = h = 15;
        } else if (s.x == -2) {
            x = y = w = h = 0;
        }
        const bool pictured = LoadButtonImage(skins, s.skin, *button, s.id, std::uint16_t(x), std::uint16_t(y),
                                              std::uint16_t(w), std::uint16_t(h), this);
        // Without its picture a window button would show nothing to click on, so it gets a sign as
        // text.
        if (!pictured && s.x == -1)
            button->SetWindowText(windowButtonGlyph(s.id));
        if (s.tip)
            button->setToolTip(tipOf(s));
        // The identifier is copied so that the handler holds its own value after the loop has
        // ended.
        const int id = s.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { onClicked(id); });
        m_buttons.push_back({s.id, button});
    }
    // From here on Button is used without a null check, which works only after the loop has
    // created the whole table. kViewInformation and kMapWindow are not in kDataButtons and so
    // start enabled.
    for (int id : kDataButtons)
        Button(id)->setEnabled(false);
    Button(kRestore)->hide();
    // This button has the same place in the table, x 573, as kViewerSetting, so only one of the
    // two may show.
    Button(kInitSd)->hide();
    // The configurator has a button of its own, after the track export.
    Button(kConfigurator)->show();
    Button(kMaximize)->show();
    UpdateDefaultFrameButton();
    placeWindowButtons();
}

CPanelToolMenu::~CPanelToolMenu() = default;

// Searches in creation order; null means that the identifier has no button. The callers here pass
// identifiers from the table and do not check.
CHXButton* CPanelToolMenu::Button(int id) const
{
    for (const Entry& e : m_buttons)
        if (e.id == id)
            return e.button;
    return nullptr;
}

void CPanelToolMenu::UpdateDefaultFrameButton()
{
    // The default-frame button works only in layout type 1. The state is read just at this moment,
    // so the method has to be called again after the layout has changed.
    Button(kDefaultFrame)->setEnabled(m_host.LayoutType() == 1);
}

// Changes only the two buttons, not the frame. They share one place, so exactly one of them is
// left visible.
void CPanelToolMenu::ShowFrameMaximised(bool maximised)
{
    Button(kMaximize)->setVisible(!maximised);
    Button(kRestore)->setVisible(maximised);
}

void CPanelToolMenu::OnDataChanged(int state)
{
    // Only state 2 counts as loaded; other values, 1 included, disable the data buttons. The
    // information and map buttons are switched on here but stay on when the data goes.
    if (state == 2) {
        for (int id : kDataButtons)
            Button(id)->setEnabled(true);
        Button(kViewInformation)->setEnabled(true);
        Button(kMapWindow)->setEnabled(true);
        m_host.SetEventSearchRange();
    } else {
        for (int id : kDataButtons)
            Button(id)->setEnabled(false);
    }
}

void CPanelToolMenu::OnSetLayout(int index)
{
    // A cell that stands for no layout gives a negative type and is dropped before anything is
    // saved.
    const int layoutType = shell::LayoutTypeOfCell(index);
    if (layoutType < 0)
        return;
    m_host.SaveViewMode(layoutType);
    // The saved setting is the layout type, but the message carries the cell index it was derived
    // from; the two must not be mixed up.
    m_host.PostFrameMessage(msg::WM_USER_SET_LAYOUT, std::uintptr_t(index), 0);
}

// The window buttons are not in the list and keep the tips they got at construction.
void CPanelToolMenu::ReloadToolTips()
{
    for (int id : kReloadedTips)
        Button(id)->setToolTip(tipOf(*specOf(id)));
}

void CPanelToolMenu::onClicked(int id)
{
    switch (id) {
    case kLoadSd: m_host.PostCommand(cmd::ID_LOAD_SD); break;
    case kLoadFile: m_host.PostCommand(cmd::ID_LOAD_FILE); break;
    case kCloseData: m_host.SendCommand(cmd::ID_CLOSE_DATA); break;
    case kRemoveDrive: m_host.PostCommand(cmd::ID_REMOVE_DRIVE); break;
    case kFileList: m_host.ShowRecordingList(); break;
    case kViewInformation: m_host.PostCommand(cmd::ID_VIEW_INFORMATION); break;
    case kMapWindow: m_host.PostCommand(cmd::ID_MAP_WINDOW); break;
    case kEventSearch: m_host.PostCommand(cmd::ID_EVENT_SEARCH); break;
    case kPrivacySet: m_host.PostCommand(cmd::ID_PRIVACY_SET); break;
    case kSaveJpg: m_host.PostCommand(cmd::ID_SAVE_JPG); break;
    case kSaveAvi: m_host.PostCommand(cmd::ID_SAVE_AVI); break;
    case kPrintImage: m_host.PostCommand(cmd::ID_FILE_PRINT); break;
    case kSaveMeta: m_host.PostCommand(cmd::ID_SAVE_META); break;
    case kBackup: m_host.PostCommand(cmd::ID_BACKUP); break;
    case kBackupView: m_host.PostCommand(cmd::ID_BACKUP_VIEW); break;
    case kInitSd: m_host.PostCommand(cmd::ID_INIT_SD); break;
    case kViewerSetting: m_host.PostFrameMessage(msg::WM_USER_VIEWER_SETTING, 0, 0); break;
    case kConfigurator: m_host.PostFrameMessage(msg::WM_USER_CONFIGURATOR, 0, 0); break;
    case kDrivingAnalysis: m_host.PostCommand(cmd::ID_DRIVING_ANALYSIS); break;
    case kAbout: m_host.ShowAbout(); break;
    case kDefaultFrame:
        // The frame is restored before the default rectangles are applied, so these meet a frame
        // that is no longer maximised. The buttons are set in between to match.
        m_host.RestoreFrame();
        Button(kRestore)->hide();
        Button(kMaximize)->show();
        m_host.ApplyDefaultRects();
        break;
    case kMinimize:
        // The rectangle is saved before the frame changes, while it still has the place and size
        // to return to. The maximise case keeps the same order.
        m_host.SaveAppRect();
        m_host.MinimizeFrame();
        break;
    case kMaximize:
        m_host.SaveAppRect();
        m_host.MaximizeFrame();
        Button(kMaximize)->hide();
        Button(kRestore)->show();
        break;
    case kRestore:
        m_host.RestoreFrame();
        Button(kRestore)->hide();
        Button(kMaximize)->show();
        break;
    case kExit:
        // The order matters: first the data is closed, then the progress thread stopped, and the
        // frame is closed last, when neither should need it.
        m_host.SendCommand(cmd::ID_CLOSE_DATA);
        QThread::msleep(1);
        m_host.StopProgressThread();
        m_host.CloseFrame();
        break;
    default: break;
    }
}

bool CPanelToolMenu::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        switch (m->message) {
        case msg::WM_USER_DATA_CHANGED: OnDataChanged(int(m->wParam)); break;
        case msg::WM_USER_SET_LAYOUT: OnSetLayout(int(m->wParam)); break;
        case msg::WM_USER_LANGUAGE_CHANGED: ReloadToolTips(); break;
        // An unknown message leaves through the base class with its result untouched; the handled
        // ones break out and share the answer 0 below.
        default: return QWidget::event(e);
        }
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

// Lays the buttons out from the right edge, each 15 wide with one column between them: at a width
// of 1000 they start at 930, 946, 962 and 978. Maximise and restore get the same place. Runs once
// in the constructor and again on each resize.
void CPanelToolMenu::placeWindowButtons()
{
    const int w = width();
    Button(kDefaultFrame)->setGeometry(w - 70, 7, 15, 15);
    Button(kMinimize)->setGeometry(w - 54, 7, 15, 15);
    Button(kMaximize)->setGeometry(w - 38, 7, 15, 15);
    Button(kRestore)->setGeometry(w - 38, 7, 15, 15);
    Button(kExit)->setGeometry(w - 22, 7, 15, 15);
}

void CPanelToolMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_barPicture.bitmap.isNull() ? QColor(60, 60, 70) : QColor(Qt::black));
    // The bar picture is stretched over the whole menu, while the title and row pictures keep
    // their own size. The row picture comes last and starts at y 38, where the tool buttons stand.
    if (!m_barPicture.bitmap.isNull())
        p.drawImage(rect(), m_barPicture.bitmap);
    if (!m_titlePicture.bitmap.isNull()) {
        p.drawImage(QPoint(1, 2), m_titlePicture.bitmap);
    } else {
        // Without the skin pack the strip still says whose window it is.
        p.setPen(QColor(210, 210, 220));
        // The text ends 82 columns before the right edge, short of the first window button, which
        // starts 70 before it. The lower bound of 0 keeps a narrow menu from giving a negative
        // width.
        p.drawText(QRect(8, 0, std::max(0, width() - 90), 29), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Tracklens"));
    }
    if (!m_rowPicture.bitmap.isNull())
        p.drawImage(QPoint(0, 38), m_rowPicture.bitmap);
}

void CPanelToolMenu::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeWindowButtons();
}

void CPanelToolMenu::mousePressEvent(QMouseEvent* event)
{
    // Presses go to the host from any height of the menu, unlike moves, which are limited to the
    // top rows.
    m_host.ForwardMouse(event);
    QWidget::mousePressEvent(event);
}

void CPanelToolMenu::mouseMoveEvent(QMouseEvent* event)
{
    // Rows 0 to 28 are the 29 rows that kStripMoveRows also names for the plain strip; a move at y
    // 29 stays here.
    if (event->position().y() <= 28)
        m_host.ForwardMouse(event);
    QWidget::mouseMoveEvent(event);
}

}  // namespace tl
