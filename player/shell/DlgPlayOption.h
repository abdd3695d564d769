// The play option dialog: a modal dialog with only OK and Cancel; it carries
// no options yet.
#pragma once

#include <QDialog>

namespace tl {

class CDlgPlayOption : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPlayOption(QWidget* parent = nullptr);
};

// The audio channel chooser: a small pop-up the main frame owns and hides
// before its dialogs (the player plays the sound of channel 0; nothing opens
// it yet).
class CDlgAudioSet : public QWidget {
    Q_OBJECT
public:
    explicit CDlgAudioSet(QWidget* parent = nullptr);
};

}  // namespace tl
