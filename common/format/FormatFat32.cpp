/*
 * Lays an empty FAT32 file system on a device reached only through IFat32Device. PlanFat32 turns
 * the geometry and size into a layout or a refusal, the Build functions turn that layout into
 * sector images, and FormatFat32 writes them. Nothing is written until the plan is accepted and
 * the buffers exist; then the system area is zeroed before the sectors with content go in, and
 * Finish comes last.
 */
#include "FormatFat32.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tl::format {

namespace {

// Stores the low byte first, as FAT fields require, so 0x1234 becomes 34 12. Higher bits are
// dropped and the position is not checked against the buffer.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// Fills a fixed field with blanks and no terminator: "NO NAME" in 11 bytes gets four blanks.
// Longer text is cut off.
void putText(std::vector<std::uint8_t>& b, std::size_t at, const char* text, std::size_t width)
{
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < width; ++i)
        b[at + i] = i < n ? std::uint8_t(text[i]) : std::uint8_t(' ');
}

// A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1536 & 1535 is
// 1024. The lower bound keeps out 0, which would pass that test.
bool validSectorSize(std::uint32_t bps)
{
    return bps >= 512 && bps <= 4096 && (bps & (bps - 1)) == 0;
}

}  // namespace

// Each cluster costs its own bytes plus 4 bytes in each FAT, and the quotient shares the space out
// in that ratio. With 1000032 sectors, 32 reserved, 64 per cluster, two FATs and 512 bytes:
// 4000000 / 32776 is 122, plus 1 is 123. The subtraction is unsigned, so the total must not be
// below the reserved count.
std::uint32_t GetFat32SizeSectors(std::uint64_t totalSectors, std::uint32_t reservedSectors,
                                  std::uint32_t sectorsPerCluster, std::uint32_t numberOfFats,
                                  std::uint32_t bytesPerSector)
{
    const std::uint64_t numerator = 4 * (totalSectors - reservedSectors);
    const std::uint64_t denominator =
        std::uint64_t(sectorsPerCluster) * bytesPerSector + 4 * std::uint64_t(numberOfFats);
    return std::uint32_t(numerator / denominator + 1);
}

// On a refusal, ok is not set and the reason is in refusal; the other fields are then only partly
// filled.
Fat32Layout PlanFat32(const DiskGeometry& geometry, const PartitionInfo& partition, std::uint32_t serial)
{
    Fat32Layout l;
    l.serial = serial;
    l.bytesPerSector = geometry.bytesPerSector;
    l.sectorsPerTrack = geometry.sectorsPerTrack;
    l.heads = geometry.heads;
    if (!validSectorSize(geometry.bytesPerSector)) {
        l.refusal = QStringLiteral("unsupported sector size %1").arg(geometry.bytesPerSector);
        return l;
    }
    const std::uint64_t hidden = partition.startingOffset / geometry.bytesPerSector;
    // The boot sector has 32 bits for this number, so a larger one would be cut off.
    if (hidden > 0xFFFFFFFFu) {
        l.refusal = QStringLiteral("the volume starts beyond the reach of a FAT32 boot sector");
        return l;
    }
    l.hiddenSectors = std::uint32_t(hidden);
    // Rounds down, so a partial sector at the end stays unused. The upper limit below lets
    // BuildBootSector store the total in 32 bits.
    l.totalSectors = partition.length / geometry.bytesPerSector;
    if (l.totalSectors < 65536 || l.totalSectors >= 0xFFFFFFFFu) {
        l.refusal = QStringLiteral("a volume of %1 sectors is outside the FAT32 range").arg(l.totalSectors);
        return l;
    }
    std::uint64_t fatSize = GetFat32SizeSectors(l.totalSectors, kReservedSectors, kSectorsPerCluster, kNumberOfFats,
                                                 geometry.bytesPerSector);
    // Gives the whole clusters left behind FATs of the given size. The comparison keeps the
    // unsigned subtraction from wrapping when the system area would fill the volume.
    const auto clustersBehind = [&l](std::uint64_t fat) {
        const std::uint64_t system = kNumberOfFats * fat + kReservedSectors;
        return l.totalSectors > system ? (l.totalSectors - system) / kSectorsPerCluster : 0;
    };
    std::uint64_t clusters = clustersBehind(fatSize);
    // The first two FAT entries are reserved, so a FAT of F sectors holds
    // F * bytes-per-sector / 4 - 2 clusters. The size formula leaves that out
    // and now and then gives one cluster more than the FAT has entries for
    // (a driver trusting the boot sector would write past each FAT): the FAT
    // then grows by a sector, which may also take a cluster from the data.
    const std::uint64_t entriesPerSector = geometry.bytesPerSector / 4;
    // With 512-byte sectors each FAT sector has 128 entries, so 513 sectors hold 65664. 65663
    // clusters need 65665, and the FAT grows to 514. The loop ends because entries grow while
    // clusters can only shrink.
    while (fatSize * entriesPerSector < clusters + 2)
        clusters = clustersBehind(++fatSize);
    // Tested after the loop, since a growing FAT can lower the count.
    if (clusters < 65536) {
        l.refusal = QStringLiteral("%1 clusters are too few for FAT32").arg(clusters);
        return l;
    }
    l.fatSize = std::uint32_t(fatSize);
    l.clusterCount = std::uint32_t(clusters);
    l.freeCount = l.clusterCount - 1;  // cluster 2 holds the root directory
    // Reaches past both FATs over the root directory's cluster. Old bytes left there would show up
    // as files in the new volume.
    l.zeroSectors = 2 * l.fatSize + kReservedSectors + kSectorsPerCluster;
    l.ok = true;
    return l;
}

// The parts are added, not packed, so they can carry into each other and the time cannot be read
// back. Hour 13, minute 45 and year 2000 give 3328 + 45 + 2000 = 5373, or 0x14FD, as the high
// half.
std::uint32_t VolumeSerialNumber(const SerialTime& t)
{
    const std::uint32_t low = std::uint32_t(t.month * 256 + t.day + t.second * 256 + t.milliseconds / 10) % 65536;
    const std::uint32_t high = std::uint32_t(t.hour * 256 + t.minute + t.year) % 65536;
    return high * 65536 + low;
}

SerialTime CurrentSerialTime()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    // Filled by position, so the order must match SerialTime. The C library counts years from 1900
    // and months from 0, hence the additions.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            int(now.tv_nsec / 1000000)};
}

// Fields not set here stay zero. Among them are the 16-bit FAT size and the root entry count,
// whose zeros tell a driver that this is FAT32 and not an older FAT.
std::vector<std::uint8_t> BuildBootSector(const Fat32Layout& l)
{
    std::vector<std::uint8_t> b(l.bytesPerSector, 0);
    b[0] = 0xEB;
    b[1] = 0x58;
    b[2] = 0x90;
    putText(b, 3, "MSWIN4.1", 8);
    put16(b, 11, l.bytesPerSector);
    b[13] = std::uint8_t(kSectorsPerCluster);
    put16(b, 14, kReservedSectors);
    b[16] = std::uint8_t(kNumberOfFats);
    // The media byte for a fixed disk; the first FAT entry must repeat it in its low byte.
    b[21] = 0xF8;
    put16(b, 24, l.sectorsPerTrack);
    put16(b, 26, l.heads);
    put32(b, 28, l.hiddenSectors);
    put32(b, 32, std::uint32_t(l.totalSectors));
    put32(b, 36, l.fatSize);
    put32(b, 44, 2);  // root cluster
    // These two numbers must agree with the sectors FormatFat32 writes: FSInfo at 1 and the backup
    // at 6, with its own FSInfo copy at 7.
    put16(b, 48, 1);  // FSInfo sector
    put16(b, 50, 6);  // backup boot sector
    b[64] = 0x80;
    // Says that the serial, label and type fields follow. readGeometry insists on this byte before
    // it touches a label.
    b[66] = 0x29;
    put32(b, 67, l.serial);
    putText(b, 71, "NO NAME", 11);
    putText(b, 82, "FAT32", 8);
    b[510] = 0x55;
    b[511] = 0xAA;
    // The signature belongs at byte 510 for any sector size; larger sectors carry it at their end
    // as well.
    if (l.bytesPerSector > 512) {
        b[l.bytesPerSector - 2] = 0x55;
        b[l.bytesPerSector - 1] = 0xAA;
    }
    return b;
}

std::vector<std::uint8_t> BuildFsInfoSector(const Fat32Layout& l)
{
    std::vector<std::uint8_t> b(l.bytesPerSector, 0);
    put32(b, 0, 0x41615252);
    put32(b, 484, 0x61417272);
    put32(b, 488, l.freeCount);
    // A hint where to look for a free cluster: 2 is taken by the root directory, so the search
    // starts at 3.
    put32(b, 492, 3);
    put32(b, 508, 0xAA550000);
    return b;
}

// Entries 0 and 1 belong to no cluster: the first repeats the media byte and the second holds an
// end mark. All later entries are zero, which means free.
std::vector<std::uint8_t> BuildFirstFatSector(const Fat32Layout& l)
{
    std::vector<std::uint8_t> b(l.bytesPerSector, 0);
    put32(b, 0, 0x0FFFFFF8);
    put32(b, 4, 0x0FFFFFFF);
    put32(b, 8, 0x0FFFFFFF);  // the root directory's single cluster, end of chain
    return b;
}

AlignedBuffer::AlignedBuffer(std::size_t wanted)
{
    // aligned_alloc wants a multiple of the alignment, so 512 bytes become 4096. The size field
    // still holds the wanted length, and stays unset when data is null.
    const std::size_t rounded = (wanted + 4095) / 4096 * 4096;
    data = static_cast<std::uint8_t*>(std::aligned_alloc(4096, rounded));
    if (data) {
        std::memset(data, 0, rounded);
        size = wanted;
    }
}

AlignedBuffer::~AlignedBuffer()
{
    std::free(data);
}

// Starts at sector 0 and writes one shared buffer again and again, the last run shortened to what
// is left. A count of 0 writes nothing and succeeds.
bool ZeroSectors(IFat32Device& device, std::uint32_t bytesPerSector, std::uint64_t count)
{
    AlignedBuffer zeros(std::size_t(bytesPerSector) * kZeroRunSectors);
    if (!zeros.data)
        return false;
    for (std::uint64_t sector = 0; sector < count;) {
        const std::size_t run = std::size_t(std::min<std::uint64_t>(kZeroRunSectors, count - sector));
        if (!device.Write(sector, zeros.data, run))
            return false;
        sector += run;
    }
    return true;
}

Fat32Result FormatFat32(IFat32Device& device, std::optional<std::uint32_t> serial)
{
    Fat32Result r;
    const std::uint32_t serialNumber = serial ? *serial : VolumeSerialNumber(CurrentSerialTime());
    // Asked for first because a device may set its sector size here, as PosixFat32Device does, and
    // the writes below depend on it.
    const auto geometry = device.Geometry();
    if (!geometry) {
        r.error = QStringLiteral("the device's geometry cannot be read");
        return r;
    }
    const auto partition = device.Partition();
    if (!partition) {
        r.error = QStringLiteral("the device's size cannot be read");
        return r;
    }
    r.layout = PlanFat32(*geometry, *partition, serialNumber);
    if (!r.layout.ok) {
        r.error = r.layout.refusal;
        return r;
    }
    const Fat32Layout& l = r.layout;
    // Sector-aligned copies, since the device may be open for direct I/O.
    AlignedBuffer boot(l.bytesPerSector), fsInfo(l.bytesPerSector), fat(l.bytesPerSector);
    if (!boot.data || !fsInfo.data || !fat.data) {
        r.error = QStringLiteral("out of memory");
        return r;
    }
    const auto copy = [&](AlignedBuffer& to, const std::vector<std::uint8_t>& from) {
        std::memcpy(to.data, from.data(), from.size());
    };
    copy(boot, BuildBootSector(l));
    copy(fsInfo, BuildFsInfoSector(l));
    copy(fat, BuildFirstFatSector(l));

    // From here on the old contents are lost, and a failure leaves an unfinished volume. Zeroing
    // must come first, as it would wipe the sectors written below.
    if (!ZeroSectors(device, l.bytesPerSector, l.zeroSectors)) {
        r.error = QStringLiteral("the system area cannot be zeroed");
        return r;
    }
    if (!device.Write(0, boot.data, 1) || !device.Write(1, fsInfo.data, 1) || !device.Write(6, boot.data, 1) ||
        !device.Write(7, fsInfo.data, 1)) {
        r.error = QStringLiteral("the boot sectors cannot be written");
        return r;
    }
    // Only the first sector of each FAT has content; the zeros already written mark the remaining
    // clusters as free.
    if (!device.Write(kReservedSectors, fat.data, 1) || !device.Write(kReservedSectors + l.fatSize, fat.data, 1)) {
        r.error = QStringLiteral("the FATs cannot be written");
        return r;
    }
    // A GPT disk keeps no usable type in the old table. Without hidden sectors the volume is a
    // whole disk or an image with no entry to change, so a failure there does not count.
    if (!partition->gpt && !device.SetPartitionType(0x0C) && l.hiddenSectors != 0) {
        r.error = QStringLiteral("the partition type cannot be set");
        return r;
    }
    // Must be the last call, since it may close the device. After an earlier error it is left out,
    // and the device's owner cleans up.
    if (!device.Finish()) {
        r.error = QStringLiteral("the device cannot be flushed");
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace tl::format
