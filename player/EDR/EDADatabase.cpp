#include "player/EDR/EDADatabase.h"

#include "common/UserMessage.h"
#include "player/EDR/EDAJudgement.h"
#include "player/EDR/EDARules.h"
#include "player/core/FeedInfoViews.h"
#include "player/core/Log.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

#include <QFileInfo>

#include <algorithm>

namespace tl {
namespace {

// The recorder's clock second turned local by its zone (32-bit arithmetic).
std::uint32_t LocalTime(const DB_DRV_FrameInfo& r)
{
    return r.time() + std::uint32_t(std::int32_t(r.timeZoneMinutes()) * 60);
}

SYSTEMTIME TimeOf(std::uint32_t localSeconds)
{
    return MsToSystemTime(std::int64_t(localSeconds) * 1000);
}

// The first 12 units of an id, zero after them.
template <std::size_t N>
std::array<char16_t, N> KeptUnits(const std::array<char16_t, kDrvIdUnits>& id)
{
    std::array<char16_t, N> out{};
    std::copy_n(id.begin(), kEDAKeptIdUnits, out.begin());
    return out;
}

}  // namespace

CEDADatabase::CEDADatabase()
{
    thresholds[0].GX = 400;
    thresholds[0].CNTSPDSEC = 10;
    thresholds[0].CNTECOSPDSEC = 10;
    thresholds[0].CNTRPMSEC = 10;
    thresholds[0].SPEED = 70;
    thresholds[0].RPM = 2400;
}

const EDRSettings& CEDADatabase::settings() const
{
    static const EDRSettings defaults;
    return m_settings ? m_settings->edr : defaults;
}

int CEDADatabase::speedDisplay() const
{
    return m_settings ? m_settings->speedDisplay : 1;
}

void CEDADatabase::notifyAnalyzed() const
{
    if (m_mainFrame)
        SendUserMessage(m_mainFrame, msg::WM_USER_EDA_ANALYZED, 0, 0);
}

void CEDADatabase::Reset()
{
    analyzed = 0;
    result = EDAResult{};
    driverSlots = {};
    std::copy_n(kEDANotUsedId, std::size(kEDANotUsedId) - 1, driverSlots[0].driverId.begin());
    selectedOffset = 0;
    DrvRecords().swap(records);
    selectedTime = SYSTEMTIME{};
    hoursSpanned = 24;
    currentGroup = 0;
    header = {};
    std::vector<std::uint32_t>().swap(m_afterGap);
    m_speedSum = 0;
    m_earliest = UINT32_MAX;
    m_latest = 0;
    notifyAnalyzed();
}

void CEDADatabase::TakeLoad(CEDADatabase&& other)
{
    const ViewerSettingsValues* settings = m_settings;
    QObject* frame = m_mainFrame;
    RouteSink* route = m_routeSink;
    *this = std::move(other);
    m_settings = settings;
    m_mainFrame = frame;
    m_routeSink = route;
    other.records.clear();
    if (analyzed && !records.empty())
        SendRouteToMap();
}

bool CEDADatabase::LoadDrvFile(const QString& path)
{
    // Room for a day of logs like this one (a day of seconds at most) at the
    // first file: only what is used is ever touched, and a day's load then
    // grows the array no more, while a short log takes no day's room.
    if (records.capacity() < kEDADayRecords) {
        const auto count = std::size_t(
            std::clamp<qint64>(DrvFile::RecordCountForSize(QFileInfo(path).size()), 0, qint64(kEDADayRecords)));
        records.reserve(std::max(records.size() + count, std::min(kEDADayRecords, 24 * count)));
    }
    const std::size_t firstIndex = records.size();
    DrvFile file;
    if (!file.loadInto(path, records)) {
        m_lastError = file.errorString();
        return false;
    }
    // Local times and the current group first: the log's hours are local.
    std::span<DB_DRV_FrameInfo> loaded(records.data() + firstIndex, records.size() - firstIndex);
    for (DB_DRV_FrameInfo& r : loaded) {
        r.setCheckGroup(currentGroup);
        r.setTime(LocalTime(r));
    }
    // Records outside the log's hours are impossible: they are not loaded.
    const EDALogHours hours = EDALogHoursOf(path, loaded);
    const auto outside = [&hours](const DB_DRV_FrameInfo& r) { return !hours.contains(r.time()); };
    if (std::any_of(loaded.begin(), loaded.end(), outside)) {
        const auto kept = std::size_t(std::remove_if(loaded.begin(), loaded.end(), outside) - loaded.begin());
        TL_WRITE_LOG("driving log %s: %d records outside its hours left out", qPrintable(path),
                     int(loaded.size() - kept));
        records.resize(firstIndex + kept);
        loaded = loaded.first(kept);
        if (kept == 0) {
            m_lastError = QStringLiteral("%1 holds no record within its hour").arg(path);
            return false;
        }
    }
    m_lastError.clear();
    std::copy_n(file.header().bytes.begin() + kDrvHeaderCopyOffset, kDrvHeaderCopySize, header.begin());

    // The driver's slot. A slot keeps 12 units of an id, so that is what is
    // compared: a longer id still finds its own slot again.
    currentSlot = std::clamp(currentSlot, 0, kEDAMaxSlots - 1);
    const auto fileId = file.header().driverIdUnits();
    const QString fileKept = EDAIdText(KeptUnits<kDrvIdUnits>(fileId));
    if (fileKept != driverSlots[std::size_t(currentSlot)].driverIdText()) {
        if (driverSlots[std::size_t(currentSlot)].driverIdText() != QStringView(kEDANotUsedId))
            currentSlot = std::min(currentSlot + 1, kEDAMaxSlots - 1);
        EDADriverSlot& slot = driverSlots[std::size_t(currentSlot)];
        slot.driverId = KeptUnits<kDrvIdUnits>(fileId);
        slot.checkGroup = currentGroup;
        slot.firstIndex = int(firstIndex);
        slot.firstTime = TimeOf(loaded.front().time());
    }

    if (result.vehicleId[0] == 0)
        result.vehicleId = KeptUnits<32>(file.header().vehicleIdUnits());

    // One pass over the file's records while they are in the cache: speeds,
    // period, and the derived G as far as it goes.
    const EDASpeedSource source = SpeedSourceOf(speedDisplay());
    double sum = 0;
    for (const DB_DRV_FrameInfo& r : loaded) {
        const std::uint32_t local = r.time();
        const int speed = EDARecordSpeed(r, source);
        sum += speed;
        m_speedSum += speed;
        m_earliest = std::min(m_earliest, local);
        m_latest = std::max(m_latest, local);
    }
    EDADeriveForward(records, firstIndex, source, m_afterGap);

    EDADriverSlot& slot = driverSlots[std::size_t(currentSlot)];
    if (sum > 0)
        slot.distance += EDAMetres(sum);
    slot.lastIndex = int(records.size()) - 1;
    slot.lastTime = TimeOf(records.back().time());
    return true;
}

void CEDADatabase::DeriveAccel()
{
    result.driverCount = std::min(std::clamp(currentSlot, 0, kEDAMaxSlots - 1) + 1, kEDAResultSlots);
    std::copy_n(driverSlots.begin(), result.driverCount, result.driverSlots.begin());
    // Also with few records: the G graphs draw every record's derived value.
    // The loads summed the speeds and derived the G from each predecessor.
    result.distance = EDAMetres(m_speedSum);
    EDADeriveFinish(records, m_afterGap);
}

const DB_DRV_FrameInfo* CEDADatabase::FindRecordByTime(std::int64_t seconds) const
{
    const auto it = std::find_if(records.begin(), records.end(),
                                 [seconds](const DB_DRV_FrameInfo& r) { return std::int64_t(r.time()) == seconds; });
    return it == records.end() ? nullptr : &*it;
}

void CEDADatabase::Analyze()
{
    result.recordCount = int(records.size());
    if (records.empty()) {
        Reset();
        return;
    }
    result.firstTime = TimeOf(records.front().time());
    result.lastTime = TimeOf(records.back().time());
    hoursSpanned = EDAHoursSpanned(m_earliest, m_latest);
    SendRouteToMap();
    CountEvents();
}

void CEDADatabase::SendRouteToMap()
{
    if (!m_routeSink)
        return;
    m_routeSink->ClearRoute();
    for (const EDARoutePoint& p : EDAThinRoute(records))
        m_routeSink->AddPathPoint(p.time, p.latitude, p.longitude);
    m_routeSink->DrawRoute();
}

void CEDADatabase::CountEvents()
{
    const EDRSettings& s = settings();
    thresholds = s.checkGroups;
    result.maxExcess = -100;
    EDACountEvents(records, thresholds, SpeedSourceOf(speedDisplay()), result);
    EDAJudgement judgement;
    judgement.Evaluate(result, s);
    analyzed = 1;
    notifyAnalyzed();
}

}  // namespace tl
