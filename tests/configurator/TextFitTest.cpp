// Every caption of the configurator's pages fits the place the page gives it,
// in English and Korean and in every edition, with the dialog font and style
// the program runs with: no text is cut, no two texts run into each other,
// and no help icon covers a text or a control.
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/DialogStyle.h"

#include "tests/configurator/ConfiguratorRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// QLineEdit keeps this much room on each side of its text inside the frame.
constexpr int kLineEditMargin = 2;

// Drops the mnemonic marker, which is not drawn as a character of its own, so that a width
// measured on the result is the caption's: "&Save" is measured as "Save".
QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Names a widget in a failure message. A widget without an object name goes by its class, so an
// unnamed label reads QLabel "Time".
QString describe(const QWidget* w, const QString& text)
{
    return QStringLiteral("%1 \"%2\"").arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                      : w->objectName(),
                                           text);
}

// What one page shows: where its texts are drawn, its help icons and its
// other controls, all in page coordinates, and the texts that do not fit.
struct PageLook {
    // One rectangle in page coordinates. The owner is compared by address in faults(), so that two
    // parts of the same widget do not count as a collision; the pointer is valid only while the
    // page's widgets live.
    struct Ink {
        QRect rect;
        const QWidget* owner;
        QString what;
    };
    std::vector<Ink> texts;
    std::vector<Ink> icons;
    std::vector<Ink> controls;
    // Finished messages rather than rectangles, because a text that does not fit is a fault by
    // itself, whatever lies around it.
    QStringList cut;
};

// Moves a rectangle from the widget's own coordinates to the page's. The page must be an ancestor
// of the widget. For a widget at (10, 20) in a group box at (100, 50) of the page, the rectangle's
// corner (0, 0) becomes (110, 70).
QRect toPage(const QWidget* w, const QWidget* page, const QRect& r)
{
    return r.translated(w->mapTo(page, QPoint(0, 0)));
}

void lookAtLabel(const QLabel* label, const QWidget* page, PageLook& look)
{
    const QPoint at = label->mapTo(page, QPoint(0, 0));
    if (!label->pixmap().isNull()) {
        // geometry() is relative to the parent, so it is shifted by the parent's place on the
        // page: with pos() at (5, 5) and the page point at (105, 55) the shift is (100, 50). The
        // whole label area counts as the icon, not just the pixmap.
        look.icons.push_back({label->geometry().translated(at - label->pos()), label, describe(label, {})});
        return;
    }
    if (label->text().isEmpty())
        return;
    const QRect room = label->contentsRect();
    const QFontMetrics fm = label->fontMetrics();
    QRect ink;
    if (label->wordWrap()) {
        // Wraps at the width of the room, so a long text normally shows up as too much height. A
        // single word wider than the room still comes back wider and is caught by the width test
        // below.
        ink = fm.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, label->text());
    } else {
        // Laid out as QLabel does: each line as wide as its advance.
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        // The line spacing counts only between lines. With a font height of 14 and a spacing of
        // 16, three lines need 14 + 2 * 16 = 46 pixels.
        const QSize size(width, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing());
        // alignedRect keeps the size it is given even when that exceeds the room, which is what
        // lets the comparison below see an overflow.
        ink = QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room);
    }
    if (ink.width() > room.width() || ink.height() > room.height())
        look.cut << QStringLiteral("%1 needs %2x%3, has %4x%5")
                        .arg(describe(label, label->text()))
                        .arg(ink.width())
                        .arg(ink.height())
                        .arg(room.width())
                        .arg(room.height());
    // Clipped to the room, so a text already reported as cut does not also produce overlaps in an
    // area where the label does not draw.
    look.texts.push_back({toPage(label, page, ink & room), label, describe(label, label->text())});
}

// Handles the three button kinds; the style element passed in tells them apart and must match the
// button's class. Widths are taken from the caption without its marker, while the style option
// gets the raw text.
void lookAtButton(const QAbstractButton* button, QStyle::SubElement contents, const QWidget* page, PageLook& look)
{
    const QString text = plain(button->text());
    if (text.isEmpty()) {
        look.controls.push_back({toPage(button, page, button->rect()), button, describe(button, {})});
        return;
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const int width = button->fontMetrics().horizontalAdvance(text);
    if (width > room.width())
        look.cut << QStringLiteral("%1 needs %2, has %3").arg(describe(button, text)).arg(width).arg(room.width());
    // The caption lies within the button's face, so whatever runs into it also runs into this
    // rectangle, and no separate text entry is needed.
    if (contents == QStyle::SE_PushButtonContents) {
        look.controls.push_back({toPage(button, page, button->rect()), button, describe(button, text)});
        return;
    }
    // A check box or radio button: its box and its caption.
    const QRect box = button->style()->subElementRect(
        contents == QStyle::SE_CheckBoxContents ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
        &option, button);
    // Only the indicator counts as a control, not the full widget. The empty space after a short
    // caption may therefore reach under a neighbour without being a fault.
    look.controls.push_back({toPage(button, page, box), button, describe(button, text)});
    const QRect ink = QStyle::alignedRect(button->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                                          QSize(std::min(width, room.width()), button->fontMetrics().height()), room);
    look.texts.push_back({toPage(button, page, ink), button, describe(button, text)});
}

// Records only the title. The frame is left out on purpose: the texts and icons placed inside the
// group would otherwise all overlap it.
void lookAtGroup(const QGroupBox* group, const QWidget* page, PageLook& look)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // Both edges are inclusive. In a group 200 pixels wide the last column is 199, so a title
    // ending at 199 fits and one ending at 200 is reported.
    if (label.right() > group->rect().right())
        look.cut << QStringLiteral("%1 reaches %2 of %3").arg(describe(group, group->title())).arg(label.right()).arg(group->width());
    look.texts.push_back({toPage(group, page, label & group->rect()), group, describe(group, group->title())});
}

// The box takes part in the overlap checks in any case; its text is measured only when it is
// read-only and not empty.
void lookAtEdit(const QLineEdit* edit, const QWidget* page, PageLook& look)
{
    look.controls.push_back({toPage(edit, page, edit->rect()), edit, describe(edit, edit->text())});
    // Texts the program puts in read-only boxes must show whole; what a
    // user types may scroll.
    if (!edit->isReadOnly() || edit->text().isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // The width left for characters: a contents rectangle of 100 pixels without text margins
    // leaves 100 - 2 * 2 = 96.
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
                     margins.left() - margins.right() - 2 * kLineEditMargin;
    const int width = edit->fontMetrics().horizontalAdvance(edit->text());
    if (width > room)
        look.cut << QStringLiteral("%1 needs %2, has %3").arg(describe(edit, edit->text())).arg(width).arg(room);
}

void lookAtList(const QComboBox* list, const QWidget* page, PageLook& look)
{
    look.controls.push_back({toPage(list, page, list->rect()), list, describe(list, {})});
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.subControls = QStyle::SC_All;
    // The style draws the item one pixel in from each side of the field.
    const int room =
        list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width() - 2;
    // Measures each entry, not just the current one, since any of them can become the one shown in
    // the field.
    for (int i = 0; i < list->count(); ++i) {
        const int width = list->fontMetrics().horizontalAdvance(list->itemText(i));
        if (width > room)
            look.cut << QStringLiteral("%1 item needs %2, has %3").arg(describe(list, list->itemText(i))).arg(width).arg(room);
    }
}

// Inside one of the skipped widgets (the main dialog's pages, looked at on their own).
bool inside(const QWidget* w, const std::vector<const QWidget*>& skipped)
{
    // isAncestorOf is false for the widget itself, so the skipped widget needs the equality test
    // as well.
    for (const QWidget* s : skipped)
        if (s == w || s->isAncestorOf(w))
            return true;
    return false;
}

PageLook lookAt(const QWidget* page, const std::vector<const QWidget*>& skipped)
{
    PageLook look;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the page did. A page that is itself
        // hidden can thus be examined, while rows hidden within it are passed over.
        if (!w->isVisibleTo(page) || inside(w, skipped))
            continue;
        // The first matching class decides how a widget is measured, and a kind not named here
        // adds nothing. The line edit inside an editable list is left out because the list's own
        // rectangle already covers it.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            lookAtLabel(label, page, look);
        else if (const auto* check = qobject_cast<const QCheckBox*>(w))
            lookAtButton(check, QStyle::SE_CheckBoxContents, page, look);
        else if (const auto* radio = qobject_cast<const QRadioButton*>(w))
            lookAtButton(radio, QStyle::SE_RadioButtonContents, page, look);
        else if (const auto* push = qobject_cast<const QPushButton*>(w))
            lookAtButton(push, QStyle::SE_PushButtonContents, page, look);
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            lookAtGroup(group, page, look);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w); edit && !qobject_cast<const QComboBox*>(w->parent()))
            lookAtEdit(edit, page, look);
        else if (const auto* list = qobject_cast<const QComboBox*>(w))
            lookAtList(list, page, look);
        else if (const auto* slider = qobject_cast<const QSlider*>(w))
            look.controls.push_back({toPage(slider, page, slider->rect()), slider, describe(slider, {})});
    }
    return look;
}

// The texts that are cut, and every pair of texts, icons and controls that
// overlap where they should not.
QStringList faults(const QWidget* page, const std::vector<const QWidget*>& skipped = {})
{
    const PageLook look = lookAt(page, skipped);
    QStringList out = look.cut;
    // Needed because a check box enters both its indicator and its caption. Rectangles that merely
    // touch, such as columns 0-9 and 10-19, do not intersect.
    const auto meet = [&out](const PageLook::Ink& a, const PageLook::Ink& b) {
        if (a.owner != b.owner && a.rect.intersects(b.rect))
            out << QStringLiteral("%1 overlaps %2").arg(a.what, b.what);
    };
    // Starting at i + 1 visits each pair of texts once: for three texts 0-1, 0-2 and 1-2. Controls
    // are not compared with each other, nor icons with icons.
    for (std::size_t i = 0; i < look.texts.size(); ++i) {
        for (std::size_t j = i + 1; j < look.texts.size(); ++j)
            meet(look.texts[i], look.texts[j]);
        for (const auto& control : look.controls)
            meet(look.texts[i], control);
    }
    for (const auto& icon : look.icons) {
        for (const auto& text : look.texts)
            meet(icon, text);
        for (const auto& control : look.controls)
            meet(icon, control);
    }
    return out;
}

class TextFitTest : public tl::test::ConfiguratorRun {
protected:
    void SetUp() override
    {
        // Asks for the face the system really resolved, not the one requested. With a substitute
        // font the widths would say nothing about the program's own look, so the test is skipped.
        const QString family = QFontInfo(tl::DialogFont()).family();
        if (!family.startsWith(QLatin1String("Nanum")))
            GTEST_SKIP() << "the dialog face (fonts-nanum) is not installed; found " << family.toStdString();
        m_oldFont = QApplication::font();
        tl::ApplyDialogLook();
    }
    void TearDown() override
    {
        ConfiguratorRun::TearDown();
        // The font is saved only after the check for the face. When SetUp skips, TearDown still
        // runs, finds no saved font and leaves the application's style and font alone.
        if (m_oldFont) {
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setFont(*m_oldFont);
        }
    }

    // The main dialog of an edition in a language from the project's files.
    void StartIn(int vender, int language)
    {
        // The files must be in the module folder before the language is loaded. QFile::copy does
        // not replace an existing file, so a copy left by an earlier round stays in use.
        for (const char* code : {"en", "kr"}) {
            const QString name = QStringLiteral("zodirovulang_%1.ini").arg(QLatin1String(code));
            QFile::copy(QStringLiteral(TL_LANG_DIR "/") + name, m_module.file(name));
        }
        MakeApp(vender);
        m_app->LanguageIndex = language;
        m_app->LoadLanguageFile(language);
        MakeDialog();
    }

    std::optional<QFont> m_oldFont;
};

TEST_F(TextFitTest, EveryPageInEveryEditionAndLanguage)
{
    // Counts the pages really examined, so that a loop that ran short cannot pass as a clean
    // result.
    int pagesSeen = 0;
    for (int vender : {0, 11, 22}) {
        for (int language : {0, 1}) {
            StartIn(vender, language);
            const QString where = QStringLiteral("edition %1, language %2").arg(vender).arg(language);
            m_dlg->resize(m_dlg->sizeHint());
            m_dlg->show();
            // The power types show different rows on the device and event pages.
            for (int power : {0, 3, 4}) {
                // Each round gets its own card folder: edition 11, language 0 and power 3 give
                // card1103/config/setting.ini.
                LoadText("[DEVICE]\r\nPOWERTYPE=" + QByteArray::number(power) + "\r\n[RECORD]\r\nRECORDTYPE=1\r\n",
                         QStringLiteral("card%1%2%3/config/setting.ini").arg(vender).arg(language).arg(power));
                for (int index = 0; index < tl::PAGE_COUNT; ++index) {
                    QWidget* page = m_dlg->page(index)->PageWidget();
                    for (const QString& fault : faults(page))
                        ADD_FAILURE() << qPrintable(where) << ", power " << power << ", page "
                                      << qPrintable(page->objectName()) << ": " << qPrintable(fault);
                    ++pagesSeen;
                }
            }
            // The pages were examined above in their own coordinates. Skipping them here limits
            // this look to what the main dialog places around them.
            std::vector<const QWidget*> pages;
            for (int index = 0; index < tl::PAGE_COUNT; ++index)
                pages.push_back(m_dlg->page(index)->PageWidget());
            for (const QString& fault : faults(m_dlg.get(), pages))
                ADD_FAILURE() << qPrintable(where) << ", main dialog: " << qPrintable(fault);
            // The test framework calls TearDown once per test, but each round builds a new
            // application and dialog, so the old ones are ended here. The fixture's own TearDown
            // calls this again after the last round.
            ConfiguratorRun::TearDown();
        }
    }
    EXPECT_EQ(pagesSeen, 3 * 2 * 3 * tl::PAGE_COUNT);
}

}  // namespace
