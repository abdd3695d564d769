// A decoder and a host for the pane tests.
#pragma once

#include "player/core/PaneEngine.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tl::test {

// Gives a picture whose every byte is the number of the decode that made it
// plus the brightness and contrast at the time it is taken (mod 251), so a
// test sees which picture was taken and with which colour values.
class FakeDecoder final : public IPaneDecoder {
public:
    // The state lives outside the decoder because a pane takes ownership of its decoder, while the
    // test still has to read the counts and set the failure flag. It must outlive every decoder
    // that refers to it, and several decoders may share one.
    struct Shared {
        std::vector<int> decodedSizes;  // width of every decode
        int closes = 0;
        bool fail = false;
        int brightness = 0;
        int contrast = 0;
        int pictures = 0;  // pictures taken
    };
    explicit FakeDecoder(Shared& shared) : m_s(shared) {}
    bool Decode(int width, int height, const std::uint8_t*, std::size_t) override
    {
        // The width is recorded before the failure check, so a decode that fails is counted too.
        // It leaves the earlier picture and its number as they were.
        m_s.decodedSizes.push_back(width);
        if (m_s.fail)
            return false;
        // Three bytes a pixel without padding between rows: 64 x 64 gives 12288 bytes.
        m_picture.assign(std::size_t(width) * std::size_t(height) * 3, 0);
        // Numbers start at 1 and count the decodes of every decoder on the same Shared, not just
        // those of this one.
        m_number = int(m_s.decodedSizes.size());
        return true;
    }
    const std::uint8_t* GetPicture(bool mirror, int, bool) override
    {
        lastMirror = mirror;
        ++m_s.pictures;
        // The second modulo keeps the value in 0..250 when the sum is negative: number 3 with
        // brightness -10 gives -7, then 244.
        const int value = ((m_number + m_s.brightness + m_s.contrast) % 251 + 251) % 251;
        std::fill(m_picture.begin(), m_picture.end(), std::uint8_t(value));
        // Null is returned before the first successful decode and after Close, when the buffer is
        // empty. The request still counts in pictures.
        return m_picture.empty() ? nullptr : m_picture.data();
    }
    void Close() override
    {
        ++m_s.closes;
        // Closing brings the colours back to 0 but keeps the decode and picture counts, so
        // numbering goes on after a reset.
        m_s.brightness = m_s.contrast = 0;
        m_picture.clear();
    }
    int GetBrightness() const override { return m_s.brightness; }
    int GetContrast() const override { return m_s.contrast; }
    void SetBrightness(int v) override { m_s.brightness = v; }
    void SetContrast(int v) override { m_s.contrast = v; }
    bool lastMirror = false;

private:
    Shared& m_s;
    std::vector<std::uint8_t> m_picture;
    int m_number = 0;
};

// Answers the pane from plain fields that a test sets beforehand, and stores what the pane asks
// for in lists and counters to be compared afterwards. Apart from the mosaic switches, a request
// does not change the answers: PanesRedraw leaves displayMode as it was.
class FakeHost : public PaneHost {
public:
    const ViewerSettingsValues& Settings() const override { return settings; }
    int DisplayMode() const override { return displayMode; }
    double PlaybackSpeed() const override { return speed; }
    bool PlaybackPlaying() const override { return playing; }
    bool BackupMaskLoaded() const override { return backupLoaded; }
    void SaveMirror(int channel, bool on) override { mirrorSaves.push_back({channel, on}); }
    void SetMosaicSwitch(bool backup, int value) override
    {
        (backup ? settings.mosaicBackup : settings.mosaicPcSetting) = value;
    }
    void PanesRedraw(int mode) override { redraws.push_back(mode); }
    void ClearRecordingLists() override { ++clears; }
    void OpenRecordings(const QStringList& paths) override { opened = paths; }
    QString CameraTitle(int channel) const override { return QStringLiteral("Cam-%1").arg(channel); }
    int CameraCount() const override { return cameraCount; }
    void ChooseCamera(int chosen, int shown) override { cameraChoices.push_back({chosen, shown}); }
    void OpenLayoutPicker(QPoint at) override { pickerOpened.push_back(at); }

    ViewerSettingsValues settings;
    int displayMode = 0;
    double speed = 1.0;
    bool playing = false;
    bool backupLoaded = false;
    std::vector<std::pair<int, bool>> mirrorSaves;
    std::vector<int> redraws;
    int clears = 0;
    QStringList opened;
    int cameraCount = 8;
    std::vector<std::pair<int, int>> cameraChoices;
    std::vector<QPoint> pickerOpened;
};

inline FrameIndexRecord Frame(int type, int width = 64, int height = 64, int orderFlag = 0)
{
    // Value initialisation zeroes the fields that are not set below, so two calls with equal
    // arguments give equal records.
    FrameIndexRecord r{};
    r.info.kind = kFrameVideo;
    r.info.frameType = std::uint8_t(type);
    r.info.width = std::uint16_t(width);
    r.info.height = std::uint16_t(height);
    r.info.orderFlag = std::uint16_t(orderFlag);
    r.info.dataSize = 100;
    r.info.time = 1710496800;
    return r;
}

}  // namespace tl::test
