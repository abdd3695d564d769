// The span rows of the export and backup dialogs: the start date and time
// (shown, not edited), the end date and time, and the span's length in
// seconds. MakeSpanRows (DialogHelpers.h) builds them.
#pragma once

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QTimeEdit;

namespace tl::dialogs {

struct SpanRows {
    QDateEdit* startDate = nullptr;
    QTimeEdit* startTime = nullptr;
    QDateEdit* endDate = nullptr;
    QTimeEdit* endTime = nullptr;
    QLineEdit* seconds = nullptr;
    QGridLayout* layout = nullptr;
};

}  // namespace tl::dialogs
