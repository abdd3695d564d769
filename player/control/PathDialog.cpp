/*
 * Shows volumes and their folders in a tree that is read from disk one level at a time, and lets
 * only acceptable folders be confirmed. Each row carries its path and a mark that says whether its
 * children are already loaded. A selection runs through AcceptablePath into the path box, and the
 * box's text switches the OK button. accept() runs the same check again and only then replaces the
 * shown path with the folder to hand back. The volume list is read once at construction, and both
 * the rows and the checks rely on it.
 */
#include "PathDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tl {

namespace {

constexpr int kPathRole = Qt::UserRole;
// True when nothing is left to load: the children are listed, or the row must not be opened.
constexpr int kFilledRole = Qt::UserRole + 1;

bool MustAnswer(VolumeKind kind)
{
    return kind == VolumeKind::Removable || kind == VolumeKind::Network || kind == VolumeKind::Optical;
}

QString SizeText(qint64 bytes)
{
    // Traditional format counts in steps of 1024 with the short unit names, so 1536 bytes read
    // "1.50 kB"; the C locale keeps the decimal point the same on every system.
    return QLocale::c().formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

}  // namespace

std::optional<QString> AcceptablePath(const QString& path, int mode, const std::vector<VolumeInfo>& volumes)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo entry(path);
    // Only tidies the path's text, such as "." and ".." parts; links are not followed here.
    QString chosen = QDir::cleanPath(entry.absoluteFilePath());
    if (entry.isSymLink()) {
        // A link stands for its target, followed to the end; a broken link
        // has none.
        chosen = entry.canonicalFilePath();
        if (chosen.isEmpty())
            return std::nullopt;
    }
    if (!QFileInfo(chosen).isDir())
        return std::nullopt;  // a plain file or a link to one
    // The volume that really holds the folder, past any links above it.
    QString real = QFileInfo(chosen).canonicalFilePath();
    if (real.isEmpty())
        real = chosen;
    const std::optional<VolumeInfo> volume = VolumeOf(volumes, real);
    if (!volume)
        return std::nullopt;
    // A card reader without a card, an unplugged share or an empty drive
    // tray does not answer.
    if (MustAnswer(volume->kind) && !volume->ready)
        return std::nullopt;
    if (mode == kPathDialogRemovable && volume->kind != VolumeKind::Removable)
        return std::nullopt;
    // The resolved path served only to find the volume. A folder reached through a link higher up
    // is returned under the path it was chosen by.
    return chosen;
}

QString VolumeRowText(const VolumeInfo& volume)
{
    if (volume.label.isEmpty())
        return volume.mountPoint;
    return QStringLiteral("%1 (%2)").arg(volume.label, volume.mountPoint);
}

CPathDialog::CPathDialog(const QString& caption, int mode, QWidget* parent)
    : CPathDialog(caption, mode, SystemVolumeProvider(), parent)
{
}

CPathDialog::CPathDialog(const QString& caption, int mode, const VolumeProvider& provider, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_volumes(provider.Volumes())
{
    Build(caption);
}

void CPathDialog::Build(const QString& caption)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);

    m_edit = new QLineEdit(this);
    m_edit->setReadOnly(true);
    m_edit->setObjectName(QString::number(kPathEditId));
    layout->addWidget(m_edit);

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    layout->addWidget(m_tree, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPathDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPathDialog::reject);

    // The path box decides the OK button: enabled exactly when it shows a path.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Until OK is pressed, m_path is the entry as shown, so for a link it is the link's own
        // path.
        m_path = text;
        m_ok->setEnabled(!text.isEmpty());
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelection(); });

    const QFileIconProvider icons;
    for (const VolumeInfo& v : m_volumes) {
        auto* item = new QTreeWidgetItem(m_tree, {VolumeRowText(v)});
        item->setData(0, kPathRole, v.mountPoint);
        item->setIcon(0, icons.icon(v.kind == VolumeKind::Network ? QFileIconProvider::Network
                                                                  : QFileIconProvider::Drive));
        QString tip = v.device.isEmpty() ? v.fileSystem : QStringLiteral("%1, %2").arg(v.device, v.fileSystem);
        if (v.ready)
            tip += QStringLiteral("\n%1 / %2").arg(SizeText(v.bytesFree), SizeText(v.bytesTotal));
        item->setToolTip(0, tip);
        // Folders of a volume that does not answer are not looked into.
        item->setChildIndicatorPolicy(v.ready ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicator);
        // A volume that is not ready counts as filled from the start, so Fill returns before it
        // touches the mount point.
        item->setData(0, kFilledRole, !v.ready);
    }
    resize(460, 520);
}

void CPathDialog::Fill(QTreeWidgetItem* item)
{
    if (item == nullptr || item->data(0, kFilledRole).toBool())
        return;
    // Marked before the folder is read, so a folder that turns out empty or unreadable is not read
    // again at each expansion.
    item->setData(0, kFilledRole, true);
    const QDir dir(item->data(0, kPathRole).toString());
    // System entries include broken links, which are shown like any file.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                    QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    const QFileIconProvider icons;
    for (const QFileInfo& e : entries) {
        auto* child = new QTreeWidgetItem(item, {e.fileName()});
        // ChildFor compares this text exactly, so SelectPath has to join its paths in the same
        // way.
        child->setData(0, kPathRole, dir.filePath(e.fileName()));
        // isDir() follows links, so a link to a folder can be opened like a folder. A broken link
        // does not exist for Qt and gets the plain file icon.
        const bool folder = e.isDir();
        child->setIcon(0, e.exists() ? icons.icon(e) : icons.icon(QFileIconProvider::File));
        child->setChildIndicatorPolicy(folder ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
        child->setData(0, kFilledRole, !folder);
    }
    // The arrow was shown before the contents were known; from here on it appears only if there
    // are children.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void CPathDialog::OnSelection()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    const QString path = item != nullptr ? item->data(0, kPathRole).toString() : QString();
    const std::optional<QString> target = AcceptablePath(path, m_mode, m_volumes);
    m_target = target.value_or(QString());
    // The box shows the selected entry itself, while m_target keeps the folder it leads to.
    m_edit->setText(target ? path : QString());
    // textChanged is not sent when the new text equals the old one, so the button is also set
    // directly.
    m_ok->setEnabled(!m_edit->text().isEmpty());
}

// Loads the parent's children itself, so the search does not depend on the expansion signal having
// run. Returns null when no row has exactly this path.
QTreeWidgetItem* CPathDialog::ChildFor(QTreeWidgetItem* parent, const QString& path)
{
    Fill(parent);
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem* child = parent->child(i);
        if (child->data(0, kPathRole).toString() == path)
            return child;
    }
    return nullptr;
}

bool CPathDialog::SelectPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    const std::optional<VolumeInfo> volume = VolumeOf(m_volumes, clean);
    if (!volume)
        return false;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && item == nullptr; ++i) {
        if (m_tree->topLevelItem(i)->data(0, kPathRole).toString() == volume->mountPoint)
            item = m_tree->topLevelItem(i);
    }
    if (item == nullptr)
        return false;
    // Walk down one folder at a time from the mount point.
    const QString mount = QDir::cleanPath(volume->mountPoint);
    // With the mount point /media/card, /media/card/a/b leaves "/a/b", and the empty part before
    // the first slash is skipped. With "/" it leaves "a/b", which gives the same two parts.
    const QString rest = clean.mid(mount.size());
    QString current = mount;
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The root already ends in a slash; adding another would give "//a", which matches no row.
        current = current == QStringLiteral("/") ? current + part : current + QLatin1Char('/') + part;
        item->setExpanded(true);
        item = ChildFor(item, current);
        if (item == nullptr)
            return false;
    }
    // Making the row current runs OnSelection. A result of true means only that the row was found;
    // the entry may still be unacceptable and leave OK disabled.
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    return true;
}

void CPathDialog::accept()
{
    // The entry is checked again: it may have gone since it was selected.
    const std::optional<QString> target = AcceptablePath(m_edit->text(), m_mode, m_volumes);
    if (!target) {
        // Clearing the box disables OK through textChanged, and the dialog stays open for another
        // choice.
        m_edit->clear();
        return;
    }
    // Set without touching the box, because a change of its text would overwrite m_path with the
    // shown path.
    m_path = *target;
    m_okPressed = true;
    QDialog::accept();
}

int CPathDialog::DoModal()
{
    // Reset for each run, so that a dialog shown a second time and cancelled does not report the
    // earlier OK.
    m_okPressed = false;
    exec();
    return m_okPressed ? 1 : -1;
}

}  // namespace tl
