// The message-box sink of the desktop programs: a QMessageBox owned by the
// requesting window.
#pragma once

namespace tl {
void InstallWidgetMessageSink();
}
