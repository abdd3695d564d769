// Shows the player's card format dialog for a block device or image file,
// formatting it through the real trkformat helper, to look at the dialog by
// hand:  player_format_look DEVICE-OR-IMAGE [HELPER]
// Not a test: nothing checks what it shows.
#include "player/shell/DlgFormatSD.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/WidgetMessageSink.h"
#include "common/format/FatDevice.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: player_format_look DEVICE-OR-IMAGE [HELPER]\n");
        return 64;
    }
    tl::InstallWidgetMessageSink();
    tl::LoadLanguageFile(qEnvironmentVariableIntValue("TL_LANGUAGE"), tl::LangProgram::Player);
    const QString target = QString::fromLocal8Bit(argv[1]);
    const tl::format::TargetInfo info = tl::format::InspectTarget(target);
    tl::format::CardVolume card;
    card.device = target;
    card.totalBytes = info.size;
    card.deviceBytes = info.size;
    // An image file stands for a card.
    card.removable = info.removable || info.kind == tl::format::TargetKind::ImageFile;
    tl::format::HelperFormatRunner runner(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                   : QStringLiteral(TRKFORMAT_EXE));
    runner.SetTimeLimitSeconds(tl::CDlgFormatSD::kQuickLimitSeconds);
    tl::CDlgFormatSD dlg(card, runner);
    const int result = dlg.DoModal();
    std::printf("result %d, started %d, backup %d, copy setup %d\n", result, int(dlg.FormatStarted()),
                dlg.m_bBackupConfig, dlg.m_bCopyPlayerSetup);
    return result == tl::IDOK ? 0 : 1;
}
