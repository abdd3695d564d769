// The day of driving logs that `samplecard --driving-only` writes, shared by
// the trkprobe tests that read it, and trkprobe run as a user runs it.
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tl::test {

// A program built beside the test program.
inline QString ToolProgram(const char* name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

struct DrivingDayCard {
    TempDir dir;        // the card is dir/card
    QStringList files;  // the logs samplecard names, in its order
    std::string error;  // why samplecard failed; empty when it wrote the card
};

// Written once per test program run.
inline const DrivingDayCard& SharedDrivingDay()
{
    static const std::unique_ptr<DrivingDayCard> day = [] {
        auto d = std::make_unique<DrivingDayCard>();
        const auto r = RunProgram({ToolProgram("samplecard"), QStringLiteral("--out"),
                                   d->dir.file(QStringLiteral("card")), QStringLiteral("--driving-only")});
        if (r.exitCode == 0)
            d->files = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        else
            d->error = r.describe();
        return d;
    }();
    return *day;
}

// trkprobe COMMAND ARGS...: its JSON report, the exit code checked.
inline QJsonObject RunTrkprobe(const char* command, QStringList args, int exitCode = 0)
{
    args.prepend(QLatin1String(command));
    args.prepend(ToolProgram("trkprobe"));
    const auto r = RunProgram(args);
    EXPECT_EQ(r.exitCode, exitCode) << r.describe();
    return QJsonDocument::fromJson(r.out).object();
}

}  // namespace tl::test
