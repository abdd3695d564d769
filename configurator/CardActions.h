// The main dialog's Init SD and Eject SD buttons, carried out by the card
// preparation code with this machine's card backend, our folder picker and
// the card format dialog.
#pragma once

namespace tl {

class CConfiguratorApp;
class CConfiguratorDlg;

void ConnectCardActions(CConfiguratorDlg& dlg, CConfiguratorApp& app);

}  // namespace tl
