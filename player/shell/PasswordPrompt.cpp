/*
 * Builds a new masked text box on each pass of an endless loop, which ends only with a cancel or
 * with an entry that the caller's check accepts.
 */
#include "player/shell/PasswordPrompt.h"

#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QInputDialog>
#include <QLineEdit>

namespace tl {

bool PromptForCode(QWidget* parent, const std::function<bool(int)>& check)
{
    for (;;) {
        QInputDialog dlg(parent);
        dlg.setWindowTitle(GetLangText(u"GUI", u"PASSWORD", QStringLiteral("PASSWORD")));
        dlg.setLabelText(GetLangText(u"GUI", u"PASSWORD", QStringLiteral("PASSWORD")));
        dlg.setTextEchoMode(QLineEdit::Password);
        dlg.setInputMode(QInputDialog::TextInput);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        bool ok = false;
        const QString text = dlg.textValue().trimmed();
        const int code = text.toInt(&ok);
        // The tests run left to right, so check sees only 1000 to 9999 in exactly four characters:
        // "0123" reads as 123 and fails the range.
        if (ok && text.size() == 4 && code >= 1000 && code <= 9999 && check(code))
            return true;
        ShowMessage(GetLangText(u"Message", u"INVALIDPASSWORD", QStringLiteral("INVALIDPASSWORD")), {}, MB_OK,
                    parent);
    }
}

}  // namespace tl
