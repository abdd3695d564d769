// Shows the card format dialog for a block device or image file, formatting
// it through the real trkformat helper, to look at the dialog by hand:
//   format_dialog_look DEVICE-OR-IMAGE [HELPER]
// Not a test: nothing checks what it shows.
#include "common/format/DlgFormatSD.h"
#include "common/format/FatDevice.h"
#include "common/LangText.h"
#include "common/WidgetMessageSink.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: format_dialog_look DEVICE-OR-IMAGE [HELPER]\n");
        return 64;
    }
    tl::InstallWidgetMessageSink();
    tl::LoadLanguageFile(qEnvironmentVariableIntValue("TL_LANGUAGE"), tl::LangProgram::Configurator);
    const QString target = QString::fromLocal8Bit(argv[1]);
    const tl::format::TargetInfo info = tl::format::InspectTarget(target);
    tl::format::CardVolume card;
    card.device = target;
    card.totalBytes = info.size;
    card.deviceBytes = info.size;
    card.removable = info.removable;
    tl::format::HelperFormatRunner runner(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                   : QStringLiteral(TRKFORMAT_EXE));
    const auto outcome = tl::format::RunFormatDialog(card, runner, 5);
    std::printf("result %d, started %d, backup %d, no config %d, copy player %d, copy tool %d\n", outcome.result,
                outcome.started, outcome.backupConfig, outcome.noConfig, outcome.copyPlayer, outcome.copyTool);
    return outcome.result == 1 ? 0 : 1;
}
