// trkprobe judgment FILE [--write]: a judgment file read over the default
// analysis settings as the judgement dialog's IMPORT reads it (refused with
// the first failure of the points dialog's tests), or with --write the
// default judgement configuration written into it as EXPORT writes it
// (other keys of the file kept).
#include "tools/trkprobe/Probe.h"

#include "player/EDR/JudgmentFile.h"

namespace tl::trkprobe {
namespace {

// The switch has no default, so a compiler can warn when an enumerator is added without a case;
// such a value would reach the last return and give an empty text.
QString ErrorName(JudgmentImportError e)
{
    switch (e) {
    case JudgmentImportError::None: return {};
    case JudgmentImportError::Unreadable: return QStringLiteral("unreadable");
    case JudgmentImportError::NotJudgment: return QStringLiteral("not a judgment file");
    case JudgmentImportError::NotANumber: return QStringLiteral("not a number");
    case JudgmentImportError::PointsRefused: return QStringLiteral("points refused");
    }
    return {};
}

// These texts are the report's "refused" value; a script that compares them depends on their exact
// spelling.
QString FailureName(PointFailureKind k)
{
    switch (k) {
    case PointFailureKind::Over100: return QStringLiteral("OVER100");
    case PointFailureKind::Below0: return QStringLiteral("BELOW0");
    case PointFailureKind::PointOrder: return QStringLiteral("JUDFORM2");
    case PointFailureKind::EconomyWeightSum: return QStringLiteral("ECOWEIGHTSUMERROR");
    case PointFailureKind::SafetyWeightSum: return QStringLiteral("SAFETYWEIGHTSUMERROR");
    case PointFailureKind::GradeOrder: return QStringLiteral("A > B > C > D");
    }
    return {};
}

}  // namespace

// Bad arguments give exit code 2 with an empty report, a failed read or write gives 1 with "error"
// set. --write may stand before or after the file name, and a second file name is refused.
CommandResult RunJudgment(const QStringList& args)
{
    CommandResult out;
    QString path;
    bool write = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--write"))
            write = true;
        else if (path.isEmpty() && !a.startsWith(QLatin1String("--")))
            path = a;
        else
            return {2, {}};
    }
    if (path.isEmpty())
        return {2, {}};
    out.report[QStringLiteral("file")] = path;
    // Serves both directions: the values written with --write, and the base handed to the reader
    // otherwise.
    const EDRSettings defaults;
    if (write) {
        QString error;
        if (!WriteJudgmentFile(path, defaults, &error)) {
            out.exitCode = 1;
            out.report[QStringLiteral("error")] = error;
        } else {
            // This is the length of the key list, not a count returned by the writer.
            out.report[QStringLiteral("written")] = int(JudgmentFileKeys().size());
        }
        return out;
    }
    const JudgmentImport read = ReadJudgmentFile(path, defaults);
    out.report[QStringLiteral("imported")] = read.error == JudgmentImportError::None;
    if (read.error != JudgmentImportError::None) {
        out.exitCode = 1;
        out.report[QStringLiteral("error")] = ErrorName(read.error);
        // The failed test's details are optional, so they must be checked before use; without them
        // the report carries "error" alone.
        if (read.refused) {
            out.report[QStringLiteral("refused")] = FailureName(read.refused->kind);
            out.report[QStringLiteral("focus")] = read.refused->focusId;
        }
        return out;
    }
    QJsonObject values;
    // Walks the same key list that the write branch counts. QJsonObject keeps its keys sorted, so
    // the report shows them in key order, not in list order.
    for (const EDRSettingKey* key : JudgmentFileKeys())
        values[key->key] = GetEDRValue(read.settings, *key);
    out.report[QStringLiteral("values")] = values;
    return out;
}

}  // namespace tl::trkprobe
