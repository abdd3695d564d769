// A recording fake of the play engines for the shell's widget tests.
#pragma once

#include "player/core/TimeHelpers.h"
#include "player/shell/PlayEngines.h"

#include <QStringList>

namespace tl::test {

// Every non-const method appends its name to calls, so a test can check the order of commands; the
// getters leave no trace. Playback is not simulated: currentMs changes only when a test sets it,
// and StepSeconds() is just logged.
class FakeEngines final : public IPlayEngines {
public:
    int Mode() const override { return mode; }
    float Speed() const override { return speed; }
    SYSTEMTIME Current() const override { return MsToSystemTime(currentMs); }
    void Pause() override
    {
        calls << "Pause";
        mode = kStopped;
        speed = 0;
    }
    void PlayForward() override
    {
        calls << "PlayForward";
        // Starting from a stop gives speed 1, while a change of direction keeps the speed: at 4
        // forward, PlayBackward() goes on at 4.
        if (mode == kStopped)
            speed = 1;
        mode = kForward;
    }
    void PlayBackward() override
    {
        calls << "PlayBackward";
        if (mode == kStopped)
            speed = 1;
        mode = kBackward;
    }
    void SetSpeed(float s) override
    {
        calls << QStringLiteral("SetSpeed %1").arg(double(s));
        // While stopped the call is logged but the speed stays 0, so SetSpeed(2) followed by
        // PlayForward() plays at 1.
        if (mode != kStopped)
            speed = s;
    }
    void StepSeconds(int s) override { calls << QStringLiteral("StepSeconds %1").arg(s); }
    int SourceKind() const override { return kind; }
    void SetSourceKind(int k) override
    {
        calls << QStringLiteral("SetSourceKind %1").arg(k);
        kind = k;
    }
    void SetRequestedFile(const QString& path) override
    {
        calls << QStringLiteral("SetRequestedFile");
        requested = path;
    }
    // The log gets just the name; time and key are kept in lastTarget and lastKeyGiven, and the
    // third argument is dropped. The test chooses the answer through gotoResult.
    int GotoVideo(SYSTEMTIME time, std::int64_t key, int) override
    {
        calls << QStringLiteral("GotoVideo");
        lastTarget = time;
        lastKeyGiven = key;
        return gotoResult;
    }
    std::int64_t LastRecordingKey() const override { return lastKey; }
    void CloseVideo() override { calls << "CloseVideo"; }
    void NextVideo() override { calls << "NextVideo"; }
    void PrevVideo() override { calls << "PrevVideo"; }
    int RecordCount() const override { return records; }

    int mode = kStopped;
    float speed = 0;
    std::int64_t currentMs = 0;
    int kind = 0;
    QString requested;
    SYSTEMTIME lastTarget{};
    std::int64_t lastKeyGiven = -1;
    std::int64_t lastKey = 0;
    int gotoResult = 1;
    int records = 0;
    QStringList calls;
};

}  // namespace tl::test
