// The main frame's viewer settings, language change and configurator start.
#include "player/shell/MainFrame.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Text.h"
#include "common/UserMessage.h"
#include "player/core/gui/PanelPane.h"
#include "player/shell/ConfiguratorStart.h"
#include "player/shell/DlgOpenSD.h"
#include "player/shell/DlgViewerSetting.h"
#include "player/shell/FrameAnalysis.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/TracklensApp.h"

#include <algorithm>
#include <vector>

namespace tl {

namespace {

// Runs the viewer settings dialog, passes a language change on to the windows, and starts the
// configurator on a card folder. The dialog reaches the frame only through this host, which hands
// over the application's own settings object and forwards the dialog's requests, so applied values
// show in the open windows without a restart. A language change goes to the tool windows one by
// one, then to the analysis, and ends with a repaint of what the frame draws itself. The
// configurator start takes the loaded card or a folder the user picks.
class FrameViewerSettingHost final : public ViewerSettingHost {
public:
    FrameViewerSettingHost(CMainFrame& frame, CViewerSettings& settings) : m_frame(frame), m_settings(settings) {}
    CViewerSettings& Settings() override { return m_settings; }
    void LanguageChanged() override { m_frame.SendLanguageChanged(); }
    bool SaveDefaultRects() override { return m_frame.SaveDefaultRects(); }
    void CloseData() override { m_frame.CloseData(); }
    void SettingsApplied() override
    {
        m_frame.G711().SetVolume(m_settings.audioGain);
        // Tool windows may not have been created, so each is tested before use; a hidden sensor
        // window needs no repaint.
        if (QWidget* sensor = m_frame.ToolWindows().gsensor; sensor && sensor->isVisible())
            sensor->update();
        if (auto* menu = qobject_cast<CPanelToolMenu*>(m_frame.ToolWindows().toolMenu.data()))
            menu->UpdateDefaultFrameButton();
        // Speed unit and source, time and date formats, deinterlacing and the
        // picture smoothing show at once.
        m_frame.RefreshInfoBarSettings();
        // The time line is handed its format here, and the repaint of its panel comes after, so
        // that it already draws with the new one.
        m_frame.PanelSearch().TimeLine().SetTimeFormat(m_settings.timeFormat);
        m_frame.PanelSearch().update();
        for (int channel = 0; channel < kPanelPaneCount; ++channel)
            if (CPaneVideo* pane = m_frame.PanelPane().Pane(channel))
                pane->Engine().RequestRedraw();
    }

private:
    CMainFrame& m_frame;
    CViewerSettings& m_settings;
};

}  // namespace

void CMainFrame::OnViewerSetting()
{
    BeforeDialog(true, true);
    // The dialog works through the host, so the host is declared first and outlives it.
    FrameViewerSettingHost host(*this, m_app.Settings());
    CDlgViewerSetting dlg(host, this);
    dlg.DoModal();
}

void CMainFrame::SendLanguageChanged()
{
    const std::vector<QWidget*> order = {m_tools.toolMenu.data(), m_tools.map.data(),     m_tools.fileList.data(),
                                         m_tools.calendar.data(), m_tools.gsensor.data(), m_tools.eventSearch.data(),
                                         m_tools.external.data(), m_recordingList->Window(),
                                         m_tools.backupFileList.data()};
    // Two of the members may hold the same window; remembering those already told keeps it from
    // getting the message twice. Windows not created are skipped.
    std::vector<QWidget*> told;
    for (QWidget* w : order) {
        if (!w || std::find(told.begin(), told.end(), w) != told.end())
            continue;
        // Sent: each window has its new texts before the next one is told.
        SendUserMessage(w, msg::WM_USER_LANGUAGE_CHANGED, 0, 0);
        told.push_back(w);
    }
    // The driving analysis's windows, open or hidden.
    if (m_analysis)
        m_analysis->LanguageChanged();
    // The panes, the information bar and the time line draw their words.
    RedrawPanes();
    m_panelSearch->update();
    update();
}

// Gives 1 only if the folder holds media, config and driving, and media in turn holds event and
// normal. One missing entry is enough for 0, as is an empty path.
int CMainFrame::IsCardLayout(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QString media = FindFileNoCase(folder, QStringLiteral("media"));
    if (media.isEmpty())
        return 0;
    for (const QString& name : {QStringLiteral("event"), QStringLiteral("normal")})
        if (FindFileNoCase(media, name).isEmpty())
            return 0;
    for (const QString& name : {QStringLiteral("config"), QStringLiteral("driving")})
        if (FindFileNoCase(folder, name).isEmpty())
            return 0;
    return 1;
}

void CMainFrame::OnConfigurator()
{
    // Playback stands still while the configurator runs.
    BeforeDialog(true, true);
    // A loaded card is used as it is; the layout check below applies only to a folder picked by
    // hand.
    QString folder = cardPath;
    if (folder.isEmpty()) {
        // A picker set on the frame takes the place of the standard dialog.
        const auto picker = configuratorFolderPicker ? configuratorFolderPicker : PickFolderWithPathDialog;
        const QString picked = picker(GetLangText(u"GUI", u"SELECTFOLDER", QStringLiteral("SELECTFOLDER")), this);
        if (picked.isEmpty())
            return;
        // The check is made on the folder ConfiguratorFolder returns, not on the picked one, since
        // that is what the program receives. A cancelled picker has already ended the command
        // without a message.
        folder = ConfiguratorFolder(picked);
        if (!IsCardLayout(folder)) {
            ShowMessage(GetLangText(u"Message", u"INVALIDSDFOLDER", QStringLiteral("INVALIDSDFOLDER")), {}, MB_OK,
                        this);
            return;
        }
    }
    const QStringList candidates = configuratorPrograms.isEmpty() ? ConfiguratorCandidates() : configuratorPrograms;
    const QString program = FindExecutable(candidates);
    // Both failures, no program found and a failed run, leave their reason in why and meet at the
    // message below; a successful run returns before it. For a missing program the reason lists
    // the candidates tried, separated by commas.
    QString why;
    if (program.isEmpty())
        why = QStringLiteral("Configurator was not found: %1").arg(candidates.join(QStringLiteral(", ")));
    else if (RunProgramAndWait(program, ConfiguratorArguments(m_app.Settings().language, folder), &why))
        return;
    ShowMessage(GetLangText(u"Message", u"NOCONFIGURATOR", QStringLiteral("NOCONFIGURATOR")) + u'\n' + why, {},
                MB_OK, this);
}

}  // namespace tl
