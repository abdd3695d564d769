/*
 * Builds the points and weights form from the PointRows table and moves values between its boxes
 * and the analysis settings. FillFields writes the settings into the boxes; fromBoxes goes the
 * other way, into a copy of the settings, and both the OK test and the weight sums work on that
 * copy. The live settings change only in ApplyPointSettings, once CheckPointSettings has found no
 * failure in the copy. The box arrays share their row index with PointRows, so the table's order
 * ties the whole form together.
 */
#include "DlgSetPoint.h"

#include "SetupDialogParts.h"

#include "common/Text.h"
#include "common/TypingLimit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tl {

using namespace setupui;

namespace {

// The pattern also matches an empty text; a minus sign or a decimal point does not match.
const QString kDigits = QStringLiteral("[0-9]*");

// The cast makes the argument fit %lld on platforms where std::int64_t is a plain long.
QString SumText(std::int64_t sum)
{
    return FormatC("%lld", static_cast<long long>(sum));
}

}  // namespace

CDlgSetPoint::CDlgSetPoint(EDRSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("CDlgSetPoint"));
    setWindowTitle(Text("GUI", "SETPOINT"));
    auto* column = new QVBoxLayout(this);

    // Builds one group and fills its share of m_points and m_weights. The index r stays the
    // PointRows index even though rows of the other group are skipped, so two calls, one for each
    // value of safety, fill both arrays without gaps.
    auto frame = [&](int id, const QString& title, bool safety) {
        auto* box = Named(new QGroupBox(title, this), id);
        auto* grid = new QGridLayout(box);
        const char* letters[] = {"A", "B", "C", "D", "E"};
        for (int g = 0; g < 5; ++g) {
            auto* head = new QLabel(QString::fromLatin1(letters[g]), box);
            head->setAlignment(Qt::AlignCenter);
            grid->addWidget(head, 0, g + 1);
        }
        if (safety)
            grid->addWidget(Named(new QLabel(Text("GUI", "WEIGHT"), box), 1518), 0, 6, 1, 2);
        // Counts shown rows only, from 1 because row 0 holds the grade letters. It runs apart from
        // r, which also passes skipped and hidden rows.
        int gridRow = 1;
        for (int r = 0; r < kPointRows; ++r) {
            const PointRow& row = PointRows()[std::size_t(r)];
            if (row.safety != safety)
                continue;
            auto* label = Named(new QLabel(Text("GUI", row.labelKey), box), row.labelId);
            for (int g = 0; g < 5; ++g) {
                QLineEdit* edit = Edit(box, row.boxIds[std::size_t(g)], 0, kDigits);
                edit->setFixedWidth(44);
                edit->setAlignment(Qt::AlignRight);
                m_points[std::size_t(r)][std::size_t(g)] = edit;
            }
            QLineEdit* weight = Edit(box, row.weightId, 3, kDigits);
            weight->setFixedWidth(44);
            weight->setAlignment(Qt::AlignRight);
            // Losing the focus is noticed in eventFilter, which finds the row by comparing the
            // watched object with m_weights.
            weight->installEventFilter(this);
            m_weights[std::size_t(r)] = weight;
            if (row.hidden) {
                // The klaxon row is kept and tested, never seen or edited.
                for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(weight)}) {
                    w->hide();
                    w->setEnabled(false);
                }
                weight->setReadOnly(true);
                for (QLineEdit* edit : m_points[std::size_t(r)]) {
                    edit->hide();
                    edit->setEnabled(false);
                    edit->setReadOnly(true);
                }
                // A hidden row stays out of the grid and does not advance gridRow, so it leaves no
                // gap. Its boxes still belong to the group box, and FillFields and fromBoxes treat
                // them like the others.
                continue;
            }
            grid->addWidget(label, gridRow, 0);
            for (int g = 0; g < 5; ++g)
                grid->addWidget(m_points[std::size_t(r)][std::size_t(g)], gridRow, g + 1);
            grid->addWidget(weight, gridRow, 6);
            ++gridRow;
        }
        auto* sum = Named(new QLineEdit(box), safety ? kSafetySumId : kEconomySumId);
        sum->setReadOnly(true);
        sum->setFocusPolicy(Qt::NoFocus);
        sum->setFixedWidth(44);
        sum->setAlignment(Qt::AlignRight);
        // gridRow has already moved past the last shown row, so one is taken off to put the sum
        // beside the last weight. With eight shown rows it ends at 9 and the sum goes in row 8.
        grid->addWidget(sum, gridRow - 1, 7);
        (safety ? m_safetySum : m_economySum) = sum;
        grid->setColumnStretch(0, 1);
        column->addWidget(box);
    };
    frame(1538, Text("GUI", "SAFETY"), true);
    frame(1537, Text("GUI", "ECONOMIC"), false);

    auto* total = Named(new QGroupBox(QStringLiteral("%1,%2,%3").arg(Text("GUI", "SAFETY"), Text("GUI", "ECONOMIC"),
                                                                     Text("GUI", "TOTALSCORE")),
                                      this),
                        1532);
    auto* line = new QHBoxLayout(total);
    // The grade texts are the same in every language.
    const char* prefixes[] = {"A: 100 ~", "B: A-1 ~", "C:  B-1 ~", "D: C-1 ~"};
    // Each box holds the lowest score of its grade, and the next grade starts one below it: with
    // 90 in the first box, A runs from 100 to 90 and B starts at 89.
    for (int i = 0; i < 4; ++i) {
        line->addWidget(new QLabel(QString::fromLatin1(prefixes[i]), total));
        QLineEdit* bound = Edit(total, kGradeBoundIds[std::size_t(i)], 0, kDigits);
        bound->setFixedWidth(44);
        bound->setAlignment(Qt::AlignRight);
        m_bounds[std::size_t(i)] = bound;
        line->addWidget(bound);
    }
    // E has no box because it takes all scores below D's bound.
    line->addWidget(new QLabel(QStringLiteral("E: D-1 ~ 0"), total));
    line->addStretch(1);
    column->addWidget(total);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = Named(new QPushButton(Text("GUI", "OK"), this), 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CDlgSetPoint::OnClickOk);
    buttons->addWidget(ok);
    column->addLayout(buttons);

    // Must come last: it writes through the box and sum pointers that the code above sets.
    FillFields();
}

void CDlgSetPoint::FillFields()
{
    const EDRSettings& s = m_settings;
    for (std::size_t r = 0; r < std::size_t(kPointRows); ++r) {
        const PointRow& row = PointRows()[r];
        for (std::size_t g = 0; g < 5; ++g)
            SetEditText(m_points[r][g], FormatC("%d", (s.*row.points)[g]));
        SetEditText(m_weights[r], FormatC("%d", s.*row.weight));
    }
    for (std::size_t i = 0; i < 4; ++i)
        SetEditText(m_bounds[i], FormatC("%d", s.POINT_JUDGMENT[i]));
    // The sums of the settings, not of the boxes.
    m_safetySum->setText(SumText(SafetyWeightSum(s)));
    m_economySum->setText(SumText(EconomyWeightSum(s)));
}

// Starts from the current settings so that fields without a box keep their values. Nothing is
// tested here, so the result may hold values that CheckPointSettings refuses.
EDRSettings CDlgSetPoint::fromBoxes() const
{
    EDRSettings s = m_settings;
    for (std::size_t r = 0; r < std::size_t(kPointRows); ++r) {
        const PointRow& row = PointRows()[r];
        for (std::size_t g = 0; g < 5; ++g)
            (s.*row.points)[g] = ReadPointBox(m_points[r][g]->text());
        s.*row.weight = ReadPointBox(m_weights[r]->text());
    }
    for (std::size_t i = 0; i < 4; ++i)
        s.POINT_JUDGMENT[i] = ReadPointBox(m_bounds[i]->text());
    return s;
}

// All or nothing: the typed copy is tested whole before one value reaches m_settings, so a failure
// leaves the settings as they were.
bool CDlgSetPoint::ApplyPointSettings()
{
    const EDRSettings typed = fromBoxes();
    if (const std::optional<PointFailure> failure = CheckPointSettings(typed)) {
        Message(this, PointFailureText(failure->kind));
        // A focusId of 0 means that the failure names no box. Box can also return null, hence the
        // second test.
        if (QLineEdit* box = failure->focusId ? Box(failure->focusId) : nullptr)
            box->setFocus();
        return false;
    }
    CopyPointSettings(m_settings, typed);
    return true;
}

// After a failure the dialog stays open with the typed values still in the boxes.
void CDlgSetPoint::OnClickOk()
{
    if (ApplyPointSettings())
        accept();
}

// Sums what is typed now, stored or not, with the same functions FillFields uses on the settings.
// Only the sum box changes.
void CDlgSetPoint::showSum(bool safety)
{
    const EDRSettings typed = fromBoxes();
    (safety ? m_safetySum : m_economySum)->setText(SumText(safety ? SafetyWeightSum(typed) : EconomyWeightSum(typed)));
}

void CDlgSetPoint::OnKillFocusEconomyWeight()
{
    showSum(false);
}

void CDlgSetPoint::OnKillFocusSafetyWeight()
{
    showSum(true);
}

bool CDlgSetPoint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (std::size_t r = 0; r < std::size_t(kPointRows); ++r)
            if (watched == m_weights[r]) {
                // The row's group decides which of the two sums is worked out again.
                if (PointRows()[r].safety)
                    OnKillFocusSafetyWeight();
                else
                    OnKillFocusEconomyWeight();
                break;
            }
    // The filter only looks on: the event is passed to the base class, so the edit still handles
    // its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// Looks for a line edit at any depth whose object name is the id in decimal. Gives null when there
// is none, so callers must test the result.
QLineEdit* CDlgSetPoint::Box(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

}  // namespace tl
