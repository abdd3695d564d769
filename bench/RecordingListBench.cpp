// Opening a card of 50,000 recordings: the two-level walk of media/normal
// and media/event, the sort by name time with the row texts, and the fill of
// the list box, each on its own. The tree holds empty files with real names
// (the list reads only names).
#include "player/control/HXListBox.h"
#include "player/shell/RecordingRows.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecordings = 50000;

const QString& Card()
{
    static QTemporaryDir dir;
    static const QString root = [] {
        // One recording every 30 s, 120 to an hour folder, every tenth an event.
        qint64 t = 1704067200;  // 2024-01-01 00:00:00
        for (int i = 0; i < kRecordings; ++i, t += 30) {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
            const QString folder = dir.filePath(QStringLiteral("media/%1/%2/%3")
                                                    .arg(i % 10 == 0 ? QStringLiteral("event") : QStringLiteral("normal"))
                                                    .arg(when.toString(QStringLiteral("yyyyMMdd")))
                                                    .arg(when.toString(QStringLiteral("HH"))));
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/%1_%2_001.mdt")
                                 .arg(i + 1, 10, 10, QChar(u'0'))
                                 .arg(when.toString(QStringLiteral("yyyyMMdd_HHmmss"))));
            f.open(QIODevice::WriteOnly);
        }
        return dir.path();
    }();
    return root;
}

void BM_Walk(benchmark::State& state)
{
    for (auto _ : state) {
        const tl::CardRecordings lists = tl::BuildRecordingLists(Card());
        benchmark::DoNotOptimize(lists.normal.size() + lists.event.size());
    }
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

void BM_SortAndRows(benchmark::State& state)
{
    const tl::CardRecordings lists = tl::BuildRecordingLists(Card());
    for (auto _ : state) {
        QStringList normal = lists.normal;
        QStringList event = lists.event;
        const auto a = tl::MakeRecordingRows(normal, {});
        const auto b = tl::MakeRecordingRows(event, {});
        benchmark::DoNotOptimize(a.size() + b.size());
    }
}
BENCHMARK(BM_SortAndRows)->Unit(benchmark::kMillisecond);

void BM_FillListBox(benchmark::State& state)
{
    QStringList normal = tl::BuildRecordingLists(Card()).normal;
    const auto rows = tl::MakeRecordingRows(normal, {});
    for (auto _ : state) {
        tl::CHXListBox list;
        list.setUpdatesEnabled(false);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int row = list.AddItem(rows[i].text, -1);
            list.SetItemValue0(row, std::uint32_t(i));
        }
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_FillListBox)->Unit(benchmark::kMillisecond);

}  // namespace
