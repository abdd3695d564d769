// The own FAT32 formatter's layout, sectors and device operations, on an
// in-memory device that records every write.
#include "common/format/FormatFat32.h"
#include "common/format/FormatRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace tl::format {
namespace {

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}

// Keeps the last bytes written to each sector; a sector never written reads
// as 0xEE so that zeroing is visible.
class MemoryDevice : public IFat32Device {
public:
    MemoryDevice(std::uint64_t totalSectors, std::uint32_t sectorBytes = 512) : bps(sectorBytes)
    {
        partition.length = totalSectors * sectorBytes;
    }
    std::optional<DiskGeometry> Geometry() override
    {
        if (failGeometry)
            return std::nullopt;
        DiskGeometry g;
        g.bytesPerSector = bps;
        g.sectorsPerTrack = 32;
        g.heads = 64;
        return g;
    }
    std::optional<PartitionInfo> Partition() override
    {
        if (failPartition)
            return std::nullopt;
        return partition;
    }
    bool Write(std::uint64_t sector, const std::uint8_t* data, std::size_t count) override
    {
        if (++writes == failAtWrite)
            return false;
        EXPECT_LE(count, kZeroRunSectors);
        for (std::size_t i = 0; i < count; ++i)
            sectors[sector + i].assign(data + i * bps, data + (i + 1) * bps);
        return true;
    }
    bool SetPartitionType(std::uint8_t type) override
    {
        ++setTypeCalls;
        lastType = type;
        return setTypeWorks;
    }
    bool Finish() override
    {
        finished = true;
        return finishWorks;
    }
    std::vector<std::uint8_t> sector(std::uint64_t n) const
    {
        auto it = sectors.find(n);
        return it == sectors.end() ? std::vector<std::uint8_t>(bps, 0xEE) : it->second;
    }

    std::uint32_t bps;
    PartitionInfo partition;
    std::map<std::uint64_t, std::vector<std::uint8_t>> sectors;
    bool failGeometry = false, failPartition = false, setTypeWorks = true, finishWorks = true, finished = false;
    int writes = 0, failAtWrite = -1, setTypeCalls = 0;
    std::uint8_t lastType = 0;
};

TEST(FormatFat32, LayoutTable)
{
    struct Case {
        std::uint32_t bps;
        std::uint64_t total;
        bool ok;
        std::uint32_t fatSize, clusters, zeroed;
    };
    const Case cases[] = {
        {512, 125'000'000, true, 15256, 1'952'647, 30'608},
        {512, 4'195'362, true, 513, 65'536, 1'122},  // the smallest volume accepted
        {512, 4'195'361, false, 0, 0, 0},            // 65535 clusters
        {4096, 4'200'000, true, 65, 65'622, 226},
        {4096, 4'194'400, false, 0, 0, 0},
        {512, 65'535, false, 0, 0, 0},               // below the sector bound
        {512, 0xFFFFFFFFull, false, 0, 0, 0},        // beyond the 32-bit total
        {512, 0xFFFFFFFEull, true, 524'161, 67'092'483, 1'048'418},
        // Sizes where the size formula leaves the last cluster without a FAT
        // entry (16380 sectors hold 2,096,638 clusters, not 2,096,639): the
        // FAT grows by one sector.
        {512, 134'217'728, true, 16'381, 2'096'639, 32'858},  // exactly 64 GiB
        {512, 268'435'456, true, 32'761, 4'193'279, 65'618},  // exactly 128 GiB
        {512, 115'346'912, true, 14'078, 1'801'855, 28'252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bps << " x " << c.total);
        DiskGeometry g;
        g.bytesPerSector = c.bps;
        PartitionInfo p;
        p.length = c.total * c.bps;
        const Fat32Layout l = PlanFat32(g, p);
        ASSERT_EQ(l.ok, c.ok) << l.refusal.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(l.refusal.isEmpty());
            continue;
        }
        EXPECT_EQ(l.fatSize, c.fatSize);
        EXPECT_EQ(l.clusterCount, c.clusters);
        EXPECT_EQ(l.freeCount, c.clusters - 1);
        EXPECT_EQ(l.zeroSectors, c.zeroed);
    }
}

// What every accepted layout must be: the data clusters are those behind the
// two FATs, the FAT has an entry for each of them after its two reserved
// entries, and it is the size formula's FAT, grown only as far as that needs.
void ExpectSoundLayout(std::uint32_t bps, std::uint64_t total)
{
    SCOPED_TRACE(testing::Message() << bps << " x " << total);
    DiskGeometry g;
    g.bytesPerSector = bps;
    PartitionInfo p;
    p.length = total * bps;
    const Fat32Layout l = PlanFat32(g, p);
    const std::uint64_t entries = bps / 4;
    auto clustersBehind = [total](std::uint64_t fat) { return (total - 32 - 2 * fat) / 64; };
    const std::uint64_t formula = GetFat32SizeSectors(total, 32, 64, 2, bps);
    if (!l.ok) {
        // Refused only for too few clusters.
        EXPECT_LT(clustersBehind(formula), 65536u) << l.refusal.toStdString();
        return;
    }
    EXPECT_EQ(l.clusterCount, clustersBehind(l.fatSize));
    EXPECT_GE(l.clusterCount, 65536u);
    EXPECT_GE(l.fatSize * entries, std::uint64_t(l.clusterCount) + 2);
    EXPECT_GE(l.fatSize, formula);
    if (l.fatSize > formula) {
        const std::uint64_t smaller = l.fatSize - 1;
        EXPECT_LT(smaller * entries, clustersBehind(smaller) + 2);
    }
    EXPECT_EQ(l.freeCount, l.clusterCount - 1);
    EXPECT_EQ(l.zeroSectors, 2 * l.fatSize + 96);
    // The data area ends inside the volume.
    EXPECT_LE(32 + 2 * std::uint64_t(l.fatSize) + 64 * std::uint64_t(l.clusterCount), total);
}

TEST(FormatFat32, EveryClusterHasAFatEntryAroundPowersOfTwo)
{
    for (std::uint32_t bps : {512u, 4096u}) {
        for (int k = 22; k <= 31; ++k) {
            for (std::int64_t d : {-129, -65, -64, -63, -2, -1, 0, 1, 2, 63, 64, 65, 129}) {
                const std::uint64_t total = (std::uint64_t(1) << k) + std::uint64_t(d);
                if (total < 0xFFFFFFFFull)
                    ExpectSoundLayout(bps, total);
            }
        }
    }
}

TEST(FormatFat32, EveryClusterHasAFatEntryAcrossTheRange)
{
    // A prime stride walks the sizes through every remainder of the formula.
    std::uint64_t grown = 0, checked = 0;
    for (std::uint64_t total = 4'000'000; total < 0xFFFFFFFFull; total += 100'003) {
        ExpectSoundLayout(512, total);
        DiskGeometry g;
        PartitionInfo p;
        p.length = total * 512;
        const Fat32Layout l = PlanFat32(g, p);
        ++checked;
        grown += l.ok && l.fatSize != GetFat32SizeSectors(total, 32, 64, 2, 512) ? 1 : 0;
    }
    // The formula alone would be wrong for some of them (about 0.8 %).
    EXPECT_GT(grown, 0u);
    EXPECT_LT(grown * 50, checked);
}

TEST(FormatFat32, RefusesOddSectorSizes)
{
    for (std::uint32_t bps : {0u, 256u, 520u, 8192u}) {
        DiskGeometry g;
        g.bytesPerSector = bps;
        PartitionInfo p;
        p.length = 125'000'000ull * 512;
        EXPECT_FALSE(PlanFat32(g, p).ok) << bps;
    }
}

TEST(FormatFat32, SerialNumberFromLocalTime)
{
    // low = 12*256 + 17 + 33*256 + 456/10 = 11582; high = 5*256 + 4 + 2026 = 3310
    EXPECT_EQ(VolumeSerialNumber({2026, 12, 17, 5, 4, 33, 456}), 0x0CEE2D3Eu);
    // both halves wrap at 65536
    EXPECT_EQ(VolumeSerialNumber({65535, 12, 31, 23, 59, 59, 999}) >> 16, (23u * 256 + 59 + 65535) % 65536);
}

TEST(FormatFat32, WritesTheLaidOutSectors)
{
    MemoryDevice dev(125'000'000);
    dev.partition.startingOffset = 8192ull * 512;
    const Fat32Result r = FormatFat32(dev, 0x12345678u);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const auto boot = dev.sector(0);
    const std::uint8_t head[] = {0xEB, 0x58, 0x90, 'M', 'S', 'W', 'I', 'N', '4', '.', '1'};
    EXPECT_EQ(std::memcmp(boot.data(), head, sizeof head), 0);
    EXPECT_EQ(le16(boot, 11), 512u);
    EXPECT_EQ(boot[13], 64);
    EXPECT_EQ(le16(boot, 14), 32u);
    EXPECT_EQ(boot[16], 2);
    EXPECT_EQ(le16(boot, 17), 0u);
    EXPECT_EQ(le16(boot, 19), 0u);
    EXPECT_EQ(boot[21], 0xF8);
    EXPECT_EQ(le16(boot, 22), 0u);
    EXPECT_EQ(le16(boot, 24), 32u);
    EXPECT_EQ(le16(boot, 26), 64u);
    EXPECT_EQ(le32(boot, 28), 8192u);
    EXPECT_EQ(le32(boot, 32), 125'000'000u);
    EXPECT_EQ(le32(boot, 36), 15256u);
    EXPECT_EQ(le32(boot, 44), 2u);
    EXPECT_EQ(le16(boot, 48), 1u);
    EXPECT_EQ(le16(boot, 50), 6u);
    EXPECT_EQ(boot[64], 0x80);
    EXPECT_EQ(boot[66], 0x29);
    EXPECT_EQ(le32(boot, 67), 0x12345678u);
    EXPECT_EQ(std::string(boot.begin() + 71, boot.begin() + 82), "NO NAME    ");
    EXPECT_EQ(std::string(boot.begin() + 82, boot.begin() + 90), "FAT32   ");
    EXPECT_EQ(boot[510], 0x55);
    EXPECT_EQ(boot[511], 0xAA);
    EXPECT_TRUE(std::all_of(boot.begin() + 90, boot.begin() + 510, [](std::uint8_t b) { return b == 0; }));

    const auto info = dev.sector(1);
    EXPECT_EQ(le32(info, 0), 0x41615252u);
    EXPECT_EQ(le32(info, 484), 0x61417272u);
    EXPECT_EQ(le32(info, 488), 1'952'646u);
    EXPECT_EQ(le32(info, 492), 3u);
    EXPECT_EQ(le32(info, 508), 0xAA550000u);

    EXPECT_EQ(dev.sector(6), boot);
    EXPECT_EQ(dev.sector(7), info);
    for (std::uint64_t fat : {32ull, 32ull + 15256}) {
        const auto f = dev.sector(fat);
        EXPECT_EQ(le32(f, 0), 0x0FFFFFF8u);
        EXPECT_EQ(le32(f, 4), 0x0FFFFFFFu);
        EXPECT_EQ(le32(f, 8), 0x0FFFFFFFu);
        EXPECT_TRUE(std::all_of(f.begin() + 12, f.end(), [](std::uint8_t b) { return b == 0; }));
    }
    // Everything up to the end of the root cluster is written, nothing beyond.
    const std::uint64_t zeroed = 2 * 15256 + 96;
    EXPECT_EQ(dev.sectors.size(), zeroed);
    EXPECT_EQ(dev.sectors.rbegin()->first, zeroed - 1);
    EXPECT_EQ(dev.sector(zeroed - 1), std::vector<std::uint8_t>(512, 0));
    EXPECT_EQ(dev.setTypeCalls, 1);
    EXPECT_EQ(dev.lastType, 0x0C);
    EXPECT_TRUE(dev.finished);
}

TEST(FormatFat32, LargeSectorsCarryTheSignatureTwice)
{
    MemoryDevice dev(4'200'000, 4096);
    ASSERT_TRUE(FormatFat32(dev, 1).ok);
    const auto boot = dev.sector(0);
    ASSERT_EQ(boot.size(), 4096u);
    EXPECT_EQ(le16(boot, 11), 4096u);
    EXPECT_EQ(boot[510], 0x55);
    EXPECT_EQ(boot[511], 0xAA);
    EXPECT_EQ(boot[4094], 0x55);
    EXPECT_EQ(boot[4095], 0xAA);
    EXPECT_EQ(dev.sector(6), boot);
}

TEST(FormatFat32, PartitionTypeRules)
{
    {  // GPT: the type is left alone
        MemoryDevice dev(4'195'362);
        dev.partition.gpt = true;
        dev.partition.startingOffset = 2048 * 512;
        EXPECT_TRUE(FormatFat32(dev, 1).ok);
        EXPECT_EQ(dev.setTypeCalls, 0);
    }
    {  // no partition table and no hidden sectors: the failure does not count
        MemoryDevice dev(4'195'362);
        dev.setTypeWorks = false;
        EXPECT_TRUE(FormatFat32(dev, 1).ok);
    }
    {  // a real partition whose type cannot be set: failure
        MemoryDevice dev(4'195'362);
        dev.setTypeWorks = false;
        dev.partition.startingOffset = 2048 * 512;
        EXPECT_FALSE(FormatFat32(dev, 1).ok);
    }
}

TEST(FormatFat32, EveryFailureEndsTheFormat)
{
    // The zeroing of 1122 sectors takes 9 writes; then boot, FSInfo, their
    // backups and the two FAT sectors: 15 in all.
    for (int failAt = 1; failAt <= 15; ++failAt) {
        MemoryDevice dev(4'195'362);
        dev.failAtWrite = failAt;
        const Fat32Result r = FormatFat32(dev, 1);
        EXPECT_FALSE(r.ok) << failAt;
        EXPECT_FALSE(dev.finished) << failAt;
    }
    MemoryDevice geometry(4'195'362), partition(4'195'362), flush(4'195'362), small(4'195'361);
    geometry.failGeometry = true;
    partition.failPartition = true;
    flush.finishWorks = false;
    EXPECT_FALSE(FormatFat32(geometry, 1).ok);
    EXPECT_FALSE(FormatFat32(partition, 1).ok);
    EXPECT_FALSE(FormatFat32(flush, 1).ok);
    EXPECT_FALSE(FormatFat32(small, 1).ok);
    EXPECT_EQ(small.writes, 0);  // refused before anything is written
}

TEST(FormatStrategy, ChoiceBySizeAndQuickBox)
{
    constexpr qint64 MB = 1 << 20;
    struct Case {
        qint64 bytes;
        bool quick;
        FormatMethod method;
        bool fat32;
        bool wait;
    };
    const Case cases[] = {
        {8000 * MB, true, FormatMethod::SystemQuick, true, true},
        {8000 * MB, false, FormatMethod::SystemFull, true, false},
        {3000 * MB, true, FormatMethod::SystemQuick, false, true},  // 3000 MB or less: FAT
        {3000 * MB + MB - 1, false, FormatMethod::SystemFull, false, false},
        {3001 * MB, false, FormatMethod::SystemFull, true, false},
        {56300 * MB, true, FormatMethod::SystemQuick, true, true},
        {56301 * MB, true, FormatMethod::Own, true, true},  // big: own, box or not
        {56301 * MB, false, FormatMethod::Own, true, true},
        {-1, true, FormatMethod::SystemQuick, true, true},  // size unknown: FAT32, never own
        {-1, false, FormatMethod::SystemFull, true, false},
    };
    for (const Case& c : cases) {
        const FormatPlan p = ChooseFormat(c.bytes, c.quick);
        EXPECT_EQ(p.method, c.method) << c.bytes << " " << c.quick;
        EXPECT_EQ(p.fat32, c.fat32) << c.bytes;
        EXPECT_EQ(p.showWait, c.wait) << c.bytes;
    }
}

}  // namespace
}  // namespace tl::format
