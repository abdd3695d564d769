// The system's default sound input through Qt Multimedia. The QAudioSource
// lives on a thread of its own with an event loop; its bytes go to the sink
// from there.
#include "player/core/SoundCapture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

namespace tl {

namespace {

// Records mono 16-bit sound from the default input and hands the bytes to a sink on a thread of
// its own. Open creates the thread and the audio source, Start opens the stream, Stop ends it so
// that Start can open it again, and Close takes everything down. The source and its stream are
// used on the audio thread alone, while the caller waits for each step to finish.
class QtSoundSource final : public ISoundSource {
public:
    ~QtSoundSource() override { Close(); }

    bool Open(Sink sink) override
    {
        // A second Open without Close is refused, since it would lose the running thread.
        if (m_thread || !QCoreApplication::instance())
            return false;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        QAudioFormat format;
        format.setSampleRate(CDSoundCapture::kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (device.isNull() || !device.isFormatSupported(format))
            return false;
        m_sink = std::move(sink);
        m_thread = new QThread;
        m_thread->start();
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        // The source is created on m_thread because a child must live in its parent's thread.
        // Blocking means that m_audio is set when Open returns; a call from m_thread itself would
        // deadlock.
        QMetaObject::invokeMethod(
            m_context,
            [this, device, format] {
                m_audio = new QAudioSource(device, format, m_context);
                m_audio->setBufferSize(int(CDSoundCapture::kBlockSize));
            },
            Qt::BlockingQueuedConnection);
        return true;
    }

    void Start() override
    {
        if (!m_thread)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                // A repeated Start keeps the open stream, so readyRead is not connected twice.
                if (m_io)
                    return;
                m_io = m_audio->start();
                if (!m_io)
                    return;
                QObject::connect(m_io, &QIODevice::readyRead, m_context, [this] {
                    const QByteArray bytes = m_io->readAll();
                    if (!bytes.isEmpty())
                        m_sink(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               std::size_t(bytes.size()));
                });
            },
            Qt::BlockingQueuedConnection);
    }

    void Stop() override
    {
        if (!m_thread)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                // Runs on the same thread as the sink calls, so none is in progress when Stop
                // returns.
                m_audio->stop();
                m_io = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }

    void Close() override
    {
        if (!m_thread)
            return;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_audio->stop();
                m_io = nullptr;
                delete m_context;  // and the audio source with it
                m_context = nullptr;
                m_audio = nullptr;
            },
            Qt::BlockingQueuedConnection);
        // A QThread must not be destroyed while it runs, hence quit and wait before delete. The
        // null m_thread then makes a further Close, such as the destructor's, return at once.
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }

private:
    Sink m_sink;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;  // lives on m_thread
    QAudioSource* m_audio = nullptr;
    QIODevice* m_io = nullptr;
};

}  // namespace

void PrepareSystemSoundInput()
{
    // Makes the same device query as Open and drops the answer.
    if (QCoreApplication::instance())
        (void)QMediaDevices::defaultAudioInput();
}

std::unique_ptr<ISoundSource> MakeSystemSoundSource()
{
    return std::make_unique<QtSoundSource>();
}

}  // namespace tl
