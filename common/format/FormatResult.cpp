/*
 * Posts a finished run's outcome to its dialog as user messages, and later turns that outcome into
 * the final progress, the restored options and a message box.
 */
#include "FormatResult.h"

#include "FormatRunner.h"

#include "common/MessageBox.h"
#include "common/UserMessage.h"

namespace tl::format {

void PostFormatResult(QObject* dialog, int result)
{
    PostUserMessage(dialog, msg::WM_USER_FORMAT_RESULT, std::uintptr_t(result));
    // The result is posted before the message on which the dialog closes.
    if (result == kFormatOk)
        PostUserMessage(dialog, msg::WM_USER_FORMAT_COMPLETE);
}

bool TellFormatResult(int result, const FormatResultView& view, QObject* owner)
{
    if (result == kFormatOk) {
        view.showPercent(100);
        return true;
    }
    view.takeOptionsBack();
    view.showPercent(-1);
    ShowMessage(result == kFormatCancelled ? view.cancelled : view.failed, view.title, MB_OK, owner);
    return false;
}

}  // namespace tl::format
