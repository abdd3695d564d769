// The day of driving logs that `samplecard --driving-only` writes, shared by
// the trkprobe tests that read it, and trkprobe run as a user runs it.
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// A copy of the log at `log` written to path, with record i's time (the
// recorder's clock) set to time: a glitched record.
inline QString GlitchedCopy(const QString& log, const QString& path, int i, std::uint32_t time)
{
    QFile in(log);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const qsizetype at = 179 + qsizetype(i) * 127 + 8;
    EXPECT_LE(at + 4, bytes.size());
    if (at + 4 <= bytes.size())
        std::memcpy(bytes.data() + at, &time, sizeof time);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    return path;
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
