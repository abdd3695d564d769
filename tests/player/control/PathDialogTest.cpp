#include "player/control/PathDialog.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using tl::VolumeInfo;
using tl::VolumeKind;

namespace {

// Four mounted volumes side by side, each holding the same five entries:
// a folder, a file, links to both and a broken link.
class FourVolumes {
public:
    FourVolumes()
    {
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        add("fixed", VolumeKind::Fixed, true, "DATA");
        add("card", VolumeKind::Removable, true, "TRKVL");
        add("slot", VolumeKind::Removable, false, "");  // a card reader without its card
        add("net", VolumeKind::Network, true, "");
    }
    QString path(const QString& volume, const QString& entry = {}) const
    {
        return entry.isEmpty() ? m_root + "/" + volume : m_root + "/" + volume + "/" + entry;
    }
    tl::FakeVolumeProvider provider;

private:
    void add(const QString& name, VolumeKind kind, bool ready, const char* label)
    {
        const QString v = m_root + "/" + name;
        QDir().mkpath(v + "/folder/sub");
        QFile f(v + "/file");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        EXPECT_TRUE(QFile::link(v + "/folder", v + "/link-folder"));
        EXPECT_TRUE(QFile::link(v + "/file", v + "/link-file"));
        EXPECT_TRUE(QFile::link(v + "/missing", v + "/broken"));
        VolumeInfo info;
        info.mountPoint = v;
        info.device = "/dev/fake-" + name;
        info.label = QString::fromUtf8(label);
        info.fileSystem = "vfat";
        info.kind = kind;
        info.ready = ready;
        info.bytesTotal = ready ? 8LL << 30 : 0;
        info.bytesFree = ready ? 3LL << 30 : 0;
        provider.volumes.push_back(info);
    }
    tl::test::TempDir m_dir;
    QString m_root;
};

}  // namespace

TEST(PathDialog, AcceptableEntriesByVolumeAndMode)
{
    FourVolumes fs;
    const char* volumes[] = {"fixed", "card", "slot", "net"};
    const char* entries[] = {"folder", "file", "link-folder", "link-file", "broken"};
    for (int mode : {0, 1}) {
        for (const char* volume : volumes) {
            for (const char* entry : entries) {
                const QString v = QString::fromUtf8(volume);
                const QString e = QString::fromUtf8(entry);
                const bool folderLike = e == "folder" || e == "link-folder";
                // Mode 1 wants a card, and what it takes must pass mode 0 as well.
                const bool expected = folderLike && v != "slot" && (mode == 0 || v == "card");
                const std::optional<QString> got = tl::AcceptablePath(fs.path(v, e), mode, fs.provider.volumes);
                EXPECT_EQ(got.has_value(), expected) << "mode " << mode << " " << volume << "/" << entry;
                if (got && expected) {
                    // A link gives its target.
                    EXPECT_EQ(*got, fs.path(v, "folder")) << "mode " << mode << " " << volume << "/" << entry;
                }
            }
        }
    }
}

TEST(PathDialog, AcceptableEdges)
{
    FourVolumes fs;
    const auto& volumes = fs.provider.volumes;
    // A card's root is a folder on the card.
    EXPECT_EQ(tl::AcceptablePath(fs.path("card"), 1, volumes), fs.path("card"));
    // The empty slot's own root is not acceptable in either mode.
    EXPECT_FALSE(tl::AcceptablePath(fs.path("slot"), 0, volumes));
    EXPECT_FALSE(tl::AcceptablePath(fs.path("slot"), 1, volumes));
    // A link on the fixed disk into the card counts where its target lies.
    ASSERT_TRUE(QFile::link(fs.path("card", "folder"), fs.path("fixed", "to-card")));
    EXPECT_EQ(tl::AcceptablePath(fs.path("fixed", "to-card"), 1, volumes), fs.path("card", "folder"));
    ASSERT_TRUE(QFile::link(fs.path("fixed", "folder"), fs.path("card", "to-disk")));
    EXPECT_FALSE(tl::AcceptablePath(fs.path("card", "to-disk"), 1, volumes));
    EXPECT_TRUE(tl::AcceptablePath(fs.path("card", "to-disk"), 0, volumes));
    // Nothing outside the listed volumes, nothing missing, nothing empty.
    EXPECT_FALSE(tl::AcceptablePath(QDir::rootPath(), 0, volumes));
    EXPECT_FALSE(tl::AcceptablePath(fs.path("fixed", "nothing"), 0, volumes));
    EXPECT_FALSE(tl::AcceptablePath(QString(), 0, volumes));
}

TEST(PathDialog, OkFollowsTheSelectionAndReturnsTheLinkTarget)
{
    FourVolumes fs;
    tl::CPathDialog dlg("Choose a card", tl::kPathDialogRemovable, fs.provider);

    // One row per volume, labelled when the volume has a label.
    ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 4);
    EXPECT_EQ(dlg.Tree()->topLevelItem(1)->text(0), "TRKVL (" + fs.path("card") + ")");
    EXPECT_EQ(dlg.Tree()->topLevelItem(3)->text(0), fs.path("net"));
    EXPECT_TRUE(dlg.PathEdit()->isReadOnly());
    EXPECT_EQ(dlg.PathEdit()->objectName(), QString::number(tl::CPathDialog::kPathEditId));
    EXPECT_FALSE(dlg.OkButton()->isEnabled());

    struct Step {
        QString path;
        bool ok;
    } steps[] = {
        {fs.path("fixed", "folder"), false},
        {fs.path("card", "folder/sub"), true},
        {fs.path("card", "file"), false},
        {fs.path("card", "link-folder"), true},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(dlg.SelectPath(s.path)) << qPrintable(s.path);
        EXPECT_EQ(dlg.OkButton()->isEnabled(), s.ok) << qPrintable(s.path);
        EXPECT_EQ(dlg.PathEdit()->text(), s.ok ? s.path : QString()) << qPrintable(s.path);
    }
    // The empty slot cannot be opened into.
    EXPECT_FALSE(dlg.SelectPath(fs.path("slot", "folder")));

    // The link stays selected: OK ends the dialog with its target.
    QTimer::singleShot(0, &dlg, [&] { dlg.OkButton()->click(); });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.GetPathName(), fs.path("card", "folder"));
}

TEST(PathDialog, CancelAndVanishedFolders)
{
    FourVolumes fs;
    {
        tl::CPathDialog dlg("Folder", tl::kPathDialogAnyFolder, fs.provider);
        QTimer::singleShot(0, &dlg, [&] {
            ASSERT_TRUE(dlg.SelectPath(fs.path("net", "folder")));
            EXPECT_TRUE(dlg.OkButton()->isEnabled());
            dlg.reject();
        });
        EXPECT_EQ(dlg.DoModal(), -1);
    }
    {
        // A folder removed after it was selected is not handed out.
        tl::CPathDialog dlg("Folder", tl::kPathDialogAnyFolder, fs.provider);
        ASSERT_TRUE(dlg.SelectPath(fs.path("fixed", "folder/sub")));
        ASSERT_TRUE(QDir(fs.path("fixed", "folder/sub")).removeRecursively());
        QTimer::singleShot(0, &dlg, [&] {
            dlg.OkButton()->click();
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_FALSE(dlg.OkButton()->isEnabled());
            dlg.reject();
        });
        EXPECT_EQ(dlg.DoModal(), -1);
    }
}
