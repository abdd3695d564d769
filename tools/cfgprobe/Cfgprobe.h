// cfgprobe: the configurator's loading and saving of setting.ini without a
// window, for scripts and checks.
//
// resave IN.ini OUT.ini [--edition 0|11|22] copies IN to OUT, loads OUT
// through every setting page as Open does and saves it back onto itself as
// Save onto the same card does, then prints the keys whose values changed as
// JSON. IN and OUT may be the same file (nothing is copied then).
//
// OUT named config/setting.ini is saved as a card's file: through the save
// of the configurator's main dialog, with the companion files (selfadj.ini,
// time.ini, the identity files) beside it. Any other OUT is saved alone: the
// pages write into a private copy, which then replaces OUT; companion files
// are not written beside it.
//
// defaults OUT.ini [--edition 0|11|22] writes the configurator's defaults:
// an empty setting.ini loaded through every page and saved, as resave does,
// into OUT; it prints nothing. The player's default setting.ini is made so
// when the programs are built.
//
// A failed copy or save leaves OUT as it was and exits with 1 and the reason
// on standard error; a wrong call exits with 2 and the usage.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace tl::cfgprobe {

struct KeyChange {
    QString section;
    QString key;
    std::optional<QString> before;  // none: the key was not in IN
    std::optional<QString> after;   // none: the save removed it
};

struct ResaveResult {
    bool ok = false;
    QString error;  // why not, when !ok
    QList<KeyChange> changed;
};

// Needs a QApplication (the pages are widgets; nothing is shown).
ResaveResult Resave(const QString& in, const QString& out, int edition);

// The keys of two profile texts whose values differ, in the order of the
// second text's sections and keys, then the keys it lost.
QList<KeyChange> ChangedKeys(const QByteArray& before, const QByteArray& after);

// The pages' defaults saved into out (see defaults above).
ResaveResult WriteDefaults(const QString& out, int edition);

QJsonObject ResaveReport(const QString& in, const QString& out, int edition, const ResaveResult& result);

// The program: returns its exit code (0 saved, 1 failed, 2 usage).
int RunCfgprobe(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace tl::cfgprobe
