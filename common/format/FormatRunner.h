// How a card is formatted: the choice by size and the quick-format box, and
// the runner that carries a format out (the trkformat helper, or a fake).
#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace tl::format {

enum class FormatMethod {
    SystemFull,   // every sector cleared, then mkfs.fat; progress and cancel
    SystemQuick,  // mkfs.fat only
    Own,          // our own FAT32 layout, for cards above 56300 MB
};

// g_formatResult's values.
enum FormatOutcome : int { kFormatOk = 0, kFormatFailed = 1, kFormatCancelled = 2 };

struct FormatPlan {
    FormatMethod method = FormatMethod::SystemFull;
    bool fat32 = true;
    bool showWait = false;  // quick and own runs report no progress
};

// totalBytes < 0: the size could not be read (FAT32, never the own formatter).
FormatPlan ChooseFormat(qint64 totalBytes, bool quickTicked);
// The player's choice: the system's full or quick format alone, FAT32 above
// 3000 MB or when the size could not be read, FAT below.
FormatPlan ChoosePlayerFormat(qint64 totalBytes, bool quickTicked);

struct FormatRequest {
    QString target;  // block device or image file
    FormatPlan plan;
    QString label = QStringLiteral("TRKVL");
    qint64 expectSize = -1;  // the size the card had when it was chosen
};

// Runs one format on the calling (worker) thread. `progress` gets 0 to 100;
// `cancel` is polled. Returns a FormatOutcome.
class IFormatRunner {
public:
    virtual ~IFormatRunner() = default;
    virtual int Run(const FormatRequest& request, const std::function<void(int)>& progress,
                    const std::atomic<bool>& cancel) = 0;
};

// Runs the trkformat helper, through pkexec when the target is a device and
// we are not root. Quick and own runs have a time limit: the helper gets it
// as its own --timeout and fails the run when mkfs.fat overstays it; a helper
// that has not ended some time after that is stopped and the run fails.
class HelperFormatRunner : public IFormatRunner {
public:
    // helper: path of trkformat (empty: beside the running program).
    explicit HelperFormatRunner(QString helper = {});
    int Run(const FormatRequest& request, const std::function<void(int)>& progress,
            const std::atomic<bool>& cancel) override;

    void SetTimeLimitSeconds(int seconds) { m_timeLimit = seconds; }
    QString LastError() const { return m_lastError; }

private:
    QString m_helper;
    int m_timeLimit = 900;
    QString m_lastError;
};

}  // namespace tl::format
