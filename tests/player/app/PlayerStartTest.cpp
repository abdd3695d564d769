// The player program started as a user starts it, on a generated card: it
// shows pictures whatever its map's browser engine does. Run as root (as CI
// runs) without QTWEBENGINE_DISABLE_SANDBOX, it starts the engine without its
// sandbox itself; it starts no engine at all until its map is shown; and a map
// whose engine cannot start says so while the player goes on. What the
// program does is read from its log, which it sends to a socket the test
// listens on, and from its process tree.
#include "player/core/Log.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tl {
namespace {

using namespace std::chrono_literals;

constexpr char kFirstPicture[] = "[PictureShown()] the first picture is on the screen";
constexpr char kNoSandbox[] = "[PrepareWebEngine()] running as root: the web engine starts without its sandbox";
constexpr char kMapNotice[] = "[CDlgInfo] the map cannot be shown; the map window says so";

// Listens where the player sends its log and keeps the message of every entry.
class LogListener {
public:
    explicit LogListener(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (std::size_t(native.size()) >= sizeof addr.sun_path)
            return;
        std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~LogListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool bound() const { return m_bound; }

    // Every message received so far, in order.
    const QStringList& Lines()
    {
        LogWndRecord record;
        while (recv(m_fd, &record, sizeof record, 0) == ssize_t(sizeof record)) {
            qsizetype n = 0;
            while (n < 2048 && record.message[n])
                ++n;
            m_lines << QString::fromUtf16(record.message, n);
            m_readAt.push_back(std::chrono::steady_clock::now());
        }
        return m_lines;
    }
    bool Has(const QString& line) { return Lines().contains(line); }
    // When the entry at index was read here (it was sent no later).
    std::chrono::steady_clock::time_point ReadAt(qsizetype index) const { return m_readAt.at(std::size_t(index)); }

private:
    int m_fd = -1;
    bool m_bound = false;
    QStringList m_lines;
    std::vector<std::chrono::steady_clock::time_point> m_readAt;
};

// The process ids of pid's descendants.
std::vector<pid_t> Descendants(pid_t pid)
{
    std::vector<std::pair<pid_t, pid_t>> parents;  // (process, parent)
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t p = pid_t(name.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid ...": the name may hold blanks and brackets.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(p, pid_t(fields[1].toInt()));
    }
    std::vector<pid_t> found{pid};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& [child, parent] : parents) {
            if (parent == found[i])
                found.push_back(child);
        }
    }
    found.erase(found.begin());
    return found;
}

// True while the program has the browser engine: its library is loaded, or
// one of its helper processes runs.
bool RunsWebEngine(pid_t pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore"))
        return true;
    for (pid_t child : Descendants(pid)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QtWebEngineProc"))
            return true;
    }
    return false;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

bool RunningAsRoot()
{
    return getuid() == 0 || geteuid() == 0;
}

// A small card, a home of its own with the player's settings, and the
// environment the player starts in.
class PlayerStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        samplecard::SampleCardOptions o;
        o.outDir = m_dir.file(QStringLiteral("card"));
        o.durationSeconds = 60;
        o.recordingSeconds = 60;
        o.channels = 1;
        o.fps = 5;
        o.width = 320;
        o.height = 240;
        const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
        ASSERT_TRUE(card.ok) << card.error.toStdString();
        QDir().mkpath(m_dir.file(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir.file(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_dir.file(QStringLiteral("home")));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.file(QStringLiteral("home/.config")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.file(QStringLiteral("runtime")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char* name : {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "QTWEBENGINEPROCESS_PATH",
                                 "TRACKLENS_BENCH_FIRST_PICTURE"})
            m_env.remove(QString::fromLatin1(name));
        // Under AddressSanitizer: the browser library frees some of its own
        // objects through a base of another size (as the map tests allow).
        const QString asan = m_env.value(QStringLiteral("ASAN_OPTIONS"));
        m_env.insert(QStringLiteral("ASAN_OPTIONS"),
                     asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("new_delete_type_mismatch=0"));
        // Not root, the sandbox's own needs are not what is tested here.
        if (!RunningAsRoot())
            m_env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    }

    void ShowMapAtStart()
    {
        const QString folder = m_dir.file(QStringLiteral("home/.config/HARNOX/RB7700D"));
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("/zodirovu.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[GUI]\r\nMAPVISIBLE=1\r\n");
    }

    std::unique_ptr<test::SpawnedProgram> Start()
    {
        test::ProgramOptions options;
        options.environment = m_env;
        options.stopMs = 10000;
        return std::make_unique<test::SpawnedProgram>(
            QStringList{QStringLiteral(TL_BIN_DIR "/Tracklens"), m_dir.file(QStringLiteral("card"))}, options);
    }

    QString LogPath() const { return m_dir.file(QStringLiteral("runtime/tracklens-log.sock")); }

    test::TempDir m_dir;
    QProcessEnvironment m_env;
};

TEST_F(PlayerStart, AsRootWithoutTheSandboxVariableItShowsPicturesAndThenItsMap)
{
    ShowMapAtStart();
    LogListener log(LogPath());
    ASSERT_TRUE(log.bound());
    const auto started = std::chrono::steady_clock::now();
    auto player = Start();
    ASSERT_TRUE(player->Started()) << player->StartError().toStdString();

    ASSERT_TRUE(WaitFor([&] { return log.Has(kFirstPicture) || !player->Running(); })) << "no picture";
    ASSERT_TRUE(player->Running());
    // The map's engine starts once the picture is up, and keeps running.
    ASSERT_TRUE(WaitFor([&] { return RunsWebEngine(player->Pid()) || !player->Running(); })) << "no engine";
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(player->Running()) << log.Lines().join(u'\n').toStdString();
    EXPECT_TRUE(RunsWebEngine(player->Pid()));

    const QStringList& lines = log.Lines();
    EXPECT_FALSE(lines.contains(kMapNotice));
    if (RunningAsRoot()) {
        EXPECT_EQ(lines.count(kNoSandbox), 1);
        // The engine waits for the first picture, or for three seconds when
        // none comes (a slow machine).
        const qsizetype engine = lines.indexOf(kNoSandbox);
        if (engine >= 0 && engine < lines.indexOf(kFirstPicture)) {
            EXPECT_GE(log.ReadAt(engine) - started, 3s) << "the engine started before the picture";
        }
    }
}

TEST_F(PlayerStart, NoWebEngineUntilTheMapIsShown)
{
    LogListener log(LogPath());
    ASSERT_TRUE(log.bound());
    auto player = Start();
    ASSERT_TRUE(player->Started()) << player->StartError().toStdString();
    ASSERT_TRUE(WaitFor([&] { return log.Has(kFirstPicture) || !player->Running(); })) << "no picture";
    // Longer than a map shown at start-up waits for the picture.
    std::this_thread::sleep_for(3500ms);
    ASSERT_TRUE(player->Running());
    EXPECT_FALSE(RunsWebEngine(player->Pid()));
    for (const QString& line : log.Lines())
        EXPECT_FALSE(line.contains(QLatin1String("PrepareWebEngine"))) << line.toStdString();
}

TEST_F(PlayerStart, AMapWhoseEngineCannotStartSaysSoAndThePlayerGoesOn)
{
    // A helper program that ends at once, and one that is missing (the engine
    // would end the whole program over it).
    for (const QString& helper : {QStringLiteral("/bin/false"), m_dir.file(QStringLiteral("missing"))}) {
        SCOPED_TRACE(helper.toStdString());
        ShowMapAtStart();
        m_env.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), helper);
        QFile::remove(LogPath());
        LogListener log(LogPath());
        ASSERT_TRUE(log.bound());
        auto player = Start();
        ASSERT_TRUE(player->Started()) << player->StartError().toStdString();
        ASSERT_TRUE(WaitFor([&] { return log.Has(kFirstPicture) || !player->Running(); })) << "no picture";
        ASSERT_TRUE(WaitFor([&] { return log.Has(kMapNotice) || !player->Running(); }))
            << log.Lines().join(u'\n').toStdString();
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(player->Running());
    }
}

}  // namespace
}  // namespace tl
