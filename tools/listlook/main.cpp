// listlook CARD_DIR [--chooser]: shows the tool strip and the recording list
// window filled from a card or a folder holding a card's copy, as the
// load-card command fills them; --chooser first shows the card chooser with
// CARD_DIR offered as a recorder card. Opened recordings are printed.
#include "player/shell/CardOpening.h"
#include "player/shell/DlgOpenSD.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/PanelToolMenu.h"

#include "common/MessageBox.h"
#include "player/core/SkinStore.h"

#include <QApplication>
#include <QDir>
#include <QStorageInfo>

#include <cstdio>

namespace {

using namespace tl;

struct PrintHost : RecordingListHost {
    void OpenListedFile(const QString& path, int memoFlag) override
    {
        std::printf("open %s (%d)\n", qPrintable(path), memoFlag);
        // Flushed at once, so that a reader at the other end of a pipe sees each opened recording
        // without delay.
        std::fflush(stdout);
    }
};

// Stands in for the player behind the tool strip: commands and messages are only printed, and just
// ShowRecordingList acts. It uses list without a check, so main sets it before the strip is built.
struct StripHost : ToolMenuHost {
    void PostCommand(int id) override { std::printf("command %d\n", id); }
    void SendCommand(int id) override { std::printf("command %d (sent)\n", id); }
    void PostFrameMessage(unsigned message, std::uintptr_t w, std::intptr_t) override
    {
        std::printf("message 0x%X %zu\n", message, std::size_t(w));
    }
    bool SaveViewMode(int) override { return true; }
    void ShowRecordingList() override { list->show(); }
    CDlgSDList* list = nullptr;
};

struct LookFrame : CardOpeningFrame {
    void CloseData() override { cardPath.clear(); }
    bool RunCardChooser() override
    {
        // Without --chooser the pointer stays null, and the answer is the same as for a cancelled
        // chooser.
        if (!chooser)
            return false;
        return chooser->DoModal() == QDialog::Accepted;
    }
    QString CardPath() const override { return cardPath; }
    void PlaceRecordingList() override
    {
        // The list goes right beside the strip: with x 20 and width 900 the strip's right edge is
        // 919, so the list starts at 920. It keeps its own width.
        list->setGeometry(strip->geometry().right() + 1, strip->y(), list->width(), 700);
        list->show();
    }
    QString cardPath;
    CDlgOpenSD* chooser = nullptr;
    CDlgSDList* list = nullptr;
    QWidget* strip = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: listlook CARD_DIR [--chooser]\n");
        return 2;
    }
    const QString card = QDir(args[0]).absolutePath();
    CSkinStore skins;
    skins.LoadDescription(QCoreApplication::applicationDirPath() + QStringLiteral("/Tracklens.dsc"));

    // Both hosts are declared before the windows that use them, so they are destroyed after them.
    PrintHost listHost;
    CDlgSDList list(listHost, skins);
    StripHost stripHost;
    stripHost.list = &list;
    CPanelToolMenu strip(stripHost, skins);
    strip.setGeometry(20, 20, 900, 76);
    strip.show();
    strip.OnDataChanged(2);

    // The card offered as a removable volume labelled as a recorder card.
    VolumeInfo v;
    v.mountPoint = card;
    v.label = QString::fromLatin1(kRecorderCardLabel);
    v.kind = VolumeKind::Removable;
    v.ready = true;
    // These sizes are those of the file system that holds the folder, not of the folder's content.
    const QStorageInfo storage(card);
    v.bytesTotal = storage.bytesTotal();
    v.bytesFree = storage.bytesAvailable();
    FakeVolumeProvider volumes({v});

    LookFrame frame;
    frame.list = &list;
    frame.strip = &strip;
    frame.cardPath = card;
    CDlgOpenSD chooser(volumes, frame.cardPath, list);
    if (args.contains(QStringLiteral("--chooser"))) {
        frame.chooser = &chooser;
        LoadCard(frame, list);
    } else {
        const CardRecordings lists = BuildRecordingLists(card);
        // The Fill calls take no paths: they work on the two lists stored just before them, so
        // this order has to stay.
        list.ClearLists();
        list.normalPaths = lists.normal;
        list.eventPaths = lists.event;
        const int n = list.FillNormalList();
        const int e = list.FillEventList();
        frame.PlaceRecordingList();
        // Normal recordings come first; the event list is brought up only when there are none, as
        // with n = 0 and e = 3. With neither, no list is chosen.
        if (n > 0)
            list.ShowNormalList();
        else if (e > 0)
            list.ShowEventList();
    }
    list.SetContinuousPlay(true);
    return app.exec();
}
