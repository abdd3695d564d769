// What ffprobe reads from a recorded file, and a sound source for tests.
#pragma once

#include "player/core/SoundCapture.h"
#include "tests/support/RunProgram.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tl::test {

// Reads a recorded file back through the ffprobe program and plays the part of a sound device, so
// that tests can check both ends of a recording. ProbeFile runs ffprobe, parses its JSON and
// returns either an error text or the container name with its streams. The sound half is a hub
// owned by the test: its factory makes sources that refer back to the hub and leave the capture's
// sink there, and push calls that sink on the test's own thread. The hub's mutex guards what the
// sources and the test share.
struct ProbedStream {
    QString type;  // "video" / "audio"
    QString codec;
    QString frameRate;  // r_frame_rate
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    int frames = 0;     // nb_frames of the stream header
    double duration = 0;
};

struct ProbedFile {
    bool ok = false;
    QString error;
    QString format;
    std::vector<ProbedStream> streams;
    // The pointer leads into streams, so it is good only while this ProbedFile lives unchanged.
    // The first stream of the type wins; null means there is none.
    const ProbedStream* stream(const QString& type) const
    {
        for (const ProbedStream& s : streams)
            if (s.type == type)
                return &s;
        return nullptr;
    }
};

inline ProbedFile ProbeFile(const QString& path)
{
    ProbedFile out;
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty()) {
        out.error = QStringLiteral("ffprobe is not installed (scripts/deps)");
        return out;
    }
    const ProgramResult r =
        RunProgram({ffprobe, "-v", "error", "-show_streams", "-show_format", "-of", "json", path}, {.timeoutMs = 30000});
    if (!r.ok()) {
        out.error = QString::fromStdString(r.describe());
        return out;
    }
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    out.format = root["format"].toObject()["format_name"].toString();
    for (const QJsonValue& v : root["streams"].toArray()) {
        const QJsonObject o = v.toObject();
        ProbedStream s;
        s.type = o["codec_type"].toString();
        s.codec = o["codec_name"].toString();
        s.frameRate = o["r_frame_rate"].toString();
        s.width = o["width"].toInt();
        s.height = o["height"].toInt();
        // ffprobe writes sample_rate, nb_frames and duration as JSON strings, where toInt() on the
        // value itself would give 0. A missing field also ends as 0.
        s.sampleRate = o["sample_rate"].toString().toInt();
        s.channels = o["channels"].toInt();
        s.frames = o["nb_frames"].toString().toInt();
        s.duration = o["duration"].toString().toDouble();
        out.streams.push_back(s);
    }
    out.ok = true;
    return out;
}

// Polls until done() or ten seconds have gone (for work another thread does).
inline bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The sound sources a factory made; the test pushes bytes as a device would.
struct FakeSoundHub {
    std::mutex lock;
    ISoundSource::Sink sink;
    int opens = 0;
    int closes = 0;
    bool noDevice = false;
    bool started = false;

    bool push(const std::uint8_t* data, std::size_t size)
    {
        // The sink runs with the lock held, so Stop and Close wait until a push under way is over.
        // A sink that called back into its source would deadlock.
        std::lock_guard l(lock);
        if (!sink || !started)
            return false;
        sink(data, size);
        return true;
    }
    SoundSourceFactory factory();
};

class FakeSoundSource final : public ISoundSource {
public:
    explicit FakeSoundSource(FakeSoundHub& hub) : m_hub(hub) {}
    bool Open(Sink sink) override
    {
        std::lock_guard l(m_hub.lock);
        if (m_hub.noDevice)
            return false;
        ++m_hub.opens;
        m_hub.sink = std::move(sink);
        return true;
    }
    void Start() override
    {
        std::lock_guard l(m_hub.lock);
        m_hub.started = true;
    }
    void Stop() override
    {
        std::lock_guard l(m_hub.lock);
        m_hub.started = false;
    }
    void Close() override
    {
        std::lock_guard l(m_hub.lock);
        ++m_hub.closes;
        m_hub.sink = nullptr;
    }

private:
    FakeSoundHub& m_hub;
};

inline SoundSourceFactory FakeSoundHub::factory()
{
    // The factory and its sources keep only the hub's address, so the hub must outlive them.
    // Sources made one after another add to the same counters.
    return [this] { return std::make_unique<FakeSoundSource>(*this); };
}

}  // namespace tl::test
