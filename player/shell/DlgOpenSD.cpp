/*
 * Runs two modal choosers over the recorder cards found by ListRecorderCards, each with four
 * slots. DoModal clears m_listed, the show event then fills the slots, and a click is resolved
 * through m_roots, whose index matches the box or button. The card chooser ends in handOver(),
 * which writes the caller's card path and the list window's paths before accepting, whether a card
 * or a folder was chosen. The drive chooser changes nothing outside itself: it keeps the chosen
 * root for the caller to read.
 */
#include "DlgOpenSD.h"

#include "DlgSDList.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/control/PathDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tl {

// An empty string stands for a cancelled picker; OnSelectFolder relies on that to leave the dialog
// open.
QString PickFolderWithPathDialog(const QString& title, QWidget* parent)
{
    CPathDialog picker(title, 0, parent);
    if (picker.DoModal() != IDOK)
        return {};
    return picker.GetPathName();
}

// ---- CDlgOpenSD ------------------------------------------------------------

CDlgOpenSD::CDlgOpenSD(const VolumeProvider& volumes, QString& cardPath, CDlgSDList& list, QWidget* parent)
    : QDialog(parent), m_volumes(volumes), m_cardPath(cardPath), m_list(list)
{
    // The boxes, groups and buttons get no text here. BuildCardList sets the texts each time it
    // runs, so they follow the language in force then.
    setObjectName(QStringLiteral("DlgOpenSD"));
    auto* layout = new QVBoxLayout(this);
    m_cardGroup = new QGroupBox(this);
    auto* cards = new QVBoxLayout(m_cardGroup);
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(m_cardGroup);
        // The names run from Card1381 to Card1384.
        box->setObjectName(QStringLiteral("Card%1").arg(kFirstBox + i));
        box->setMinimumWidth(360);
        cards->addWidget(box);
        m_boxes[std::size_t(i)] = box;
        // clicked is sent for a user's click but not for setChecked(), so the boxes can be changed
        // from code without coming back into OnCheckCard.
        connect(box, &QCheckBox::clicked, this, [this, i] { OnCheckCard(i); });
    }
    m_open = new QPushButton(m_cardGroup);
    m_open->setAutoDefault(false);
    cards->addWidget(m_open);
    m_folderGroup = new QGroupBox(this);
    auto* folders = new QVBoxLayout(m_folderGroup);
    m_folder = new QPushButton(m_folderGroup);
    m_folder->setAutoDefault(false);
    folders->addWidget(m_folder);
    layout->addWidget(m_cardGroup);
    layout->addWidget(m_folderGroup);
    connect(m_open, &QPushButton::clicked, this, &CDlgOpenSD::OnOpenSDCard);
    connect(m_folder, &QPushButton::clicked, this, &CDlgOpenSD::OnSelectFolder);
}

int CDlgOpenSD::DoModal()
{
    m_listed = false;  // every showing lists the cards anew
    return exec();
}

// A window can be shown again within one DoModal, for example after being minimised; m_listed
// keeps the list from being rebuilt then.
void CDlgOpenSD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_listed)
        BuildCardList();
}

// May run again while the dialog is open. The chosen path is saved before the fields are cleared,
// and m_chosen comes back only if a listed card has the same root.
void CDlgOpenSD::BuildCardList()
{
    m_listed = true;
    // A card ticked before the list was built again (a card came or went
    // meanwhile) stays ticked while it is still there.
    const QString ticked = m_chosen ? m_chosenPath : QString();
    m_chosen = false;
    setWindowTitle(GetLangText(u"ToolTip", u"LOADSD", QStringLiteral("LOADSD")));
    m_cardGroup->setTitle(GetLangText(u"GUI", u"SDCARDLIST", QStringLiteral("SDCARDLIST")));
    m_open->setText(GetLangText(u"GUI", u"OPENSDCARD", QStringLiteral("OPENSDCARD")));
    m_folderGroup->setTitle(GetLangText(u"GUI", u"DATAFOLDER", QStringLiteral("DATAFOLDER")));
    m_folder->setText(GetLangText(u"GUI", u"SELECTFOLDER", QStringLiteral("SELECTFOLDER")));
    m_chosenPath.clear();
    // All four slots are emptied first, so unused ones end up blank and disabled: with two cards
    // found, slots 2 and 3 keep this state.
    for (int i = 0; i < 4; ++i) {
        m_roots[std::size_t(i)].clear();
        m_master[std::size_t(i)] = false;
        m_boxes[std::size_t(i)]->setText({});
        m_boxes[std::size_t(i)]->setChecked(false);
        m_boxes[std::size_t(i)]->setEnabled(false);
    }
    const std::vector<RecorderCard> cards = ListRecorderCards(m_volumes);
    // Cards from the fifth on are not shown.
    for (std::size_t i = 0; i < cards.size() && i < 4; ++i) {
        m_master[i] = cards[i].master;
        m_roots[i] = cards[i].root;
        m_boxes[i]->setText(CardBoxText(cards[i]));
        m_boxes[i]->setToolTip(cards[i].root);
        m_boxes[i]->setEnabled(true);
        // The match is by root, not by slot, so the tick follows a card that moved from slot 2 to
        // slot 0. The test for an empty path keeps a card without a root from being ticked when
        // nothing was chosen.
        if (!ticked.isEmpty() && cards[i].root == ticked) {
            m_boxes[i]->setChecked(true);
            m_chosen = true;
            m_chosenPath = ticked;
        }
    }
}

void CDlgOpenSD::OnCheckCard(int index)
{
    if (index < 0 || index >= 4 || !m_boxes[std::size_t(index)]->isChecked())
        return;
    // The boxes act like radio buttons: ticking box 2 clears 0, 1 and 3, and the path is then
    // taken from m_roots[2].
    for (int i = 0; i < 4; ++i)
        if (i != index)
            m_boxes[std::size_t(i)]->setChecked(false);
    m_chosen = true;
    m_chosenPath = m_roots[std::size_t(index)];
}

// Needs m_chosenPath to be set. Both recording lists are replaced, not added to, and accept()
// comes last so that everything is in place when DoModal returns.
void CDlgOpenSD::handOver()
{
    m_cardPath = m_chosenPath;
    const CardRecordings lists = BuildRecordingLists(m_chosenPath);
    m_list.normalPaths = lists.normal;
    m_list.eventPaths = lists.event;
    accept();
}

// Without a ticked card the message is shown and the dialog stays open for another try.
void CDlgOpenSD::OnOpenSDCard()
{
    if (!m_chosen) {
        ShowMessage(GetLangText(u"Message", u"SELECTSDCARD", QStringLiteral("SELECTSDCARD")), GetLangText(u"ToolTip", u"LOADSD", QStringLiteral("LOADSD")), MB_OK, this);
        return;
    }
    handOver();
}

// Works without a ticked card and leaves m_chosen alone, since that flag stands for the boxes.
// m_picker must hold a callable function, as it is called unchecked. cleanPath removes a trailing
// slash, so "/media/card/" becomes "/media/card".
void CDlgOpenSD::OnSelectFolder()
{
    const QString picked = m_picker(GetLangText(u"GUI", u"SELECTSDFOLDER", QStringLiteral("SELECTSDFOLDER")), this);
    if (picked.isEmpty())
        return;
    // A mount point is a folder like any other: it goes as it is.
    m_chosenPath = QDir::cleanPath(picked);
    handOver();
}

// ---- CDlgDisconnect --------------------------------------------------------

CDlgDisconnect::CDlgDisconnect(const VolumeProvider& volumes, QWidget* parent) : QDialog(parent), m_volumes(volumes)
{
    setObjectName(QStringLiteral("DlgDisconnect"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* inner = new QVBoxLayout(group);
    m_noCard = new QLabel(group);
    m_noCard->setObjectName(QStringLiteral("NoCard"));
    m_noCard->setWordWrap(true);
    // Stays hidden until BuildDriveList knows whether there are cards.
    m_noCard->hide();
    inner->addWidget(m_noCard);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(group);
        button->setObjectName(QStringLiteral("Drive%1").arg(kFirstButton + i));
        // Otherwise Enter on a focused button would click it and choose that drive, since the
        // button sees the key before the dialog does.
        button->setAutoDefault(false);
        button->setMinimumWidth(340);
        inner->addWidget(button);
        m_buttons[std::size_t(i)] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { OnDriveButton(i); });
    }
    layout->addWidget(group);
}

// The choice is cleared before the dialog runs, so after a cancelled showing ChosenDrive() is
// empty and not the drive of an earlier one.
int CDlgDisconnect::DoModal()
{
    m_listed = false;
    m_chosen.clear();
    return exec();
}

void CDlgDisconnect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setWindowTitle(GetLangText(u"ToolTip", u"REMOVEDRIVE", QStringLiteral("REMOVEDRIVE")));
    if (!m_listed)
        BuildDriveList();
}

// Unlike the card list, a rebuild keeps no earlier choice, because pressing a drive button ends
// the dialog at once.
void CDlgDisconnect::BuildDriveList()
{
    m_listed = true;
    m_chosen.clear();
    setWindowTitle(GetLangText(u"ToolTip", u"REMOVEDRIVE", QStringLiteral("REMOVEDRIVE")));
    for (int i = 0; i < 4; ++i) {
        m_roots[std::size_t(i)].clear();
        m_buttons[std::size_t(i)]->setText({});
        m_buttons[std::size_t(i)]->setEnabled(false);
    }
    // The root and the button text are filled under the same index; OnDriveButton depends on that
    // pairing.
    const std::vector<RecorderCard> cards = ListRecorderCards(m_volumes);
    for (std::size_t i = 0; i < cards.size() && i < 4; ++i) {
        m_roots[i] = cards[i].root;
        m_buttons[i]->setText(DriveButtonText(cards[i]));
        m_buttons[i]->setEnabled(true);
    }
    // Four empty buttons alone would not tell the user why nothing can be
    // chosen.
    m_noCard->setText(GetLangText(u"GUI", u"NOREMOVABLECARD", QStringLiteral("NOREMOVABLECARD")));
    m_noCard->setVisible(cards.empty());
}

// An empty root marks an unused slot. The check matters because the method is public and can be
// called without going through the disabled button.
void CDlgDisconnect::OnDriveButton(int index)
{
    if (index < 0 || index >= 4 || m_roots[std::size_t(index)].isEmpty())
        return;
    m_chosen = m_roots[std::size_t(index)];
    accept();
}

void CDlgDisconnect::keyPressEvent(QKeyEvent* event)
{
    // QDialog would end on Esc and press the default button on Enter.
    event->ignore();
}

}  // namespace tl
