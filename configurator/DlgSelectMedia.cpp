/*
 * Offers recorder cards on a fixed row of buttons, and a folder button beside them, and keeps the
 * chosen path. RebuildList fills button i and m_roots[i] from the same card, which lets onCard
 * turn a button's index back into a path. Both ways of choosing set m_selectedPath before they
 * accept. DoModal clears it first, so a cancelled run does not return the path of an earlier one.
 */
#include "DlgSelectMedia.h"

#include "FolderPicker.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Volumes.h"

#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

CDlgSelectMedia::CDlgSelectMedia(const VolumeProvider& volumes, IFolderPicker& picker, QWidget* parent)
    : QDialog(parent), m_volumes(volumes), m_picker(picker)
{
    setObjectName(QStringLiteral("DlgSelectMedia"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    m_cardGroup = new QGroupBox(this);
    m_cardGroup->setObjectName(QStringLiteral("group1060"));
    auto* cardLayout = new QVBoxLayout(m_cardGroup);
    for (int i = 0; i < kMaxListedCards; ++i) {
        auto* button = new QPushButton(m_cardGroup);
        // Card 0 gets button1061, card 1 button1062 and so on; the number follows the index used
        // in m_cards and m_roots.
        button->setObjectName(QStringLiteral("button%1").arg(1061 + i));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // choose a card by accident.
        button->setAutoDefault(false);
        button->setMinimumWidth(380);
        button->setEnabled(false);
        cardLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] { onCard(i); });
        m_cards[std::size_t(i)] = button;
    }
    layout->addWidget(m_cardGroup);

    m_folderGroup = new QGroupBox(this);
    m_folderGroup->setObjectName(QStringLiteral("group170"));
    auto* folderLayout = new QVBoxLayout(m_folderGroup);
    m_folder = new QPushButton(m_folderGroup);
    m_folder->setObjectName(QStringLiteral("button168"));
    m_folder->setAutoDefault(false);
    folderLayout->addWidget(m_folder);
    connect(m_folder, &QPushButton::clicked, this, &CDlgSelectMedia::OnSelectFolder);
    layout->addWidget(m_folderGroup);

    m_cardGroup->setTitle(GetLangText(u"GUI", u"SELECTMEDIATOSET", QStringLiteral("SELECTMEDIATOSET")));
    m_folderGroup->setTitle(GetLangText(u"GUI", u"DATAFOLDER", QStringLiteral("DATAFOLDER")));
    m_folder->setText(GetLangText(u"GUI", u"SELECTFOLDER", QStringLiteral("SELECTFOLDER")));
    // The caption stays empty.
}

int CDlgSelectMedia::DoModal()
{
    m_selectedPath.clear();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgSelectMedia::RebuildList()
{
    // All slots are emptied first, so a card taken out leaves neither a live button nor an old
    // root behind.
    for (int i = 0; i < kMaxListedCards; ++i) {
        m_cards[std::size_t(i)]->setText(QString());
        m_cards[std::size_t(i)]->setEnabled(false);
        m_roots[std::size_t(i)].clear();
    }
    const std::vector<MediaEntry> cards = ListRecorderCards(m_volumes.Volumes());
    // Bounded by both sizes: with two cards the buttons from index 2 on stay blank and disabled,
    // and cards beyond the last button are left out.
    for (std::size_t i = 0; i < cards.size() && i < m_cards.size(); ++i) {
        m_cards[i]->setText(cards[i].text);
        m_cards[i]->setEnabled(true);
        m_roots[i] = cards[i].root;
    }
}

void CDlgSelectMedia::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RebuildList();
}

void CDlgSelectMedia::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Qt sends this event when the window gains activation and when it loses it; a hidden chooser
    // is skipped, as showEvent fills it when it appears.
    if (event->type() == QEvent::ActivationChange && isVisible())
        RebuildList();
}

void CDlgSelectMedia::onCard(int index)
{
    const QString& root = m_roots[std::size_t(index)];
    // An empty root marks a slot without a card.
    if (root.isEmpty())
        return;
    m_selectedPath = root;
    accept();
}

void CDlgSelectMedia::OnSelectFolder()
{
    const QString title = GetLangText(u"GUI", u"SELECTFOLDER", QStringLiteral("SELECTFOLDER"));
    const QString picked = m_picker.PickFolder(this, title, QString(), 0);
    if (picked.isEmpty())
        return;  // the chooser stays open
    m_selectedPath = FolderSelection(picked);
    accept();
}

}  // namespace tl
