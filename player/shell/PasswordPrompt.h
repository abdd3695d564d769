// The prompt for a four-digit code (the viewer password at start-up, a
// recording's password): a password-style box taking digits only. A wrong
// code shows INVALIDPASSWORD and asks again; Cancel gives false.
#pragma once

#include <functional>

class QWidget;

namespace tl {

bool PromptForCode(QWidget* parent, const std::function<bool(int)>& check);

}  // namespace tl
