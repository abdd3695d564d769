// The end of a format run as both card format dialogs (the player's and the
// configurator's) hand it on and tell it: the messages the worker posts, the
// progress and options the dialog shows after it, and the message box for a
// run that did not succeed.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace tl::format {

// Called on the worker when a run has ended: posts WM_USER_FORMAT_RESULT
// with the result (a FormatOutcome) to the dialog and, after a successful
// run, WM_USER_FORMAT_COMPLETE, on which the dialog closes with IDOK.
void PostFormatResult(QObject* dialog, int result);

// What a dialog shows the end of a run with.
struct FormatResultView {
    // The progress bar and its percent box: 0 to 100, or -1 for the bar at
    // 0 with the box empty.
    std::function<void(int percent)> showPercent;
    // The options and Start back, Cancel off.
    std::function<void()> takeOptionsBack;
    // The message box's texts for a cancelled and a failed run, and its title.
    QString cancelled;
    QString failed;
    QString title;
};

// Tells the end of a run once its WM_USER_FORMAT_RESULT has arrived (on the
// dialog's thread, after the worker is joined): a successful run shows 100
// and waits for WM_USER_FORMAT_COMPLETE; any other run gives the options
// back, clears the progress and says it was cancelled or failed (owner: the
// message box's owner). True for a successful run.
bool TellFormatResult(int result, const FormatResultView& view, QObject* owner);

}  // namespace tl::format
