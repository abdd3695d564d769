// Our own FAT32 formatter: lays the boot sectors, FSInfo sectors, the first
// sector of each FAT and a zeroed system area directly onto a card's block
// device or an image file. Used for cards too large for the system's format.
//
// The layout is fixed: 64 sectors per cluster, 32 reserved sectors, two FATs,
// media byte 0xF8, root directory in cluster 2, FSInfo in sector 1, backup
// boot sector in sector 6. The boot sector's label is "NO NAME"; the volume
// label is written afterwards (SetFat32Label).
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tl::format {

struct DiskGeometry {
    std::uint32_t bytesPerSector = 512;
    std::uint32_t sectorsPerTrack = 63;
    std::uint32_t heads = 255;
};

struct PartitionInfo {
    std::uint64_t startingOffset = 0;  // bytes from the start of the disk
    std::uint64_t length = 0;          // bytes
    bool gpt = false;                  // partition table is not MBR: its type is left alone
};

// The raw device the formatter writes to. Sector numbers count from the
// start of the volume.
class IFat32Device {
public:
    virtual ~IFat32Device() = default;
    virtual std::optional<DiskGeometry> Geometry() = 0;
    virtual std::optional<PartitionInfo> Partition() = 0;
    // Writes whole sectors; false when any byte could not be written.
    virtual bool Write(std::uint64_t sector, const std::uint8_t* data, std::size_t sectorCount) = 0;
    // Sets the volume's entry in an MBR partition table; false when there is
    // none or it cannot be written.
    virtual bool SetPartitionType(std::uint8_t type) = 0;
    // Flushes everything to the medium and lets go of the volume.
    virtual bool Finish() = 0;
};

// Sectors of one FAT: floor(4 * (total - reserved) / (spc * bps + 4 * fats)) + 1,
// in 64-bit unsigned arithmetic.
std::uint32_t GetFat32SizeSectors(std::uint64_t totalSectors, std::uint32_t reservedSectors,
                                  std::uint32_t sectorsPerCluster, std::uint32_t numberOfFats,
                                  std::uint32_t bytesPerSector);

inline constexpr std::uint32_t kSectorsPerCluster = 64;
inline constexpr std::uint32_t kReservedSectors = 32;
inline constexpr std::uint32_t kNumberOfFats = 2;
inline constexpr std::uint32_t kZeroRunSectors = 128;

// What the formatter will write on a volume of the given size, or why not.
struct Fat32Layout {
    bool ok = false;
    QString refusal;  // English reason when !ok
    std::uint32_t bytesPerSector = 0;
    std::uint32_t sectorsPerTrack = 0;
    std::uint32_t heads = 0;
    std::uint32_t hiddenSectors = 0;
    std::uint64_t totalSectors = 0;
    std::uint32_t fatSize = 0;       // sectors of one FAT: GetFat32SizeSectors, grown where that
                                     // has fewer entries than the clusters and the two reserved
    std::uint32_t clusterCount = 0;  // data clusters
    std::uint32_t freeCount = 0;     // FSInfo free count
    std::uint32_t zeroSectors = 0;   // sectors zeroed from sector 0
    std::uint32_t serial = 0;
};

Fat32Layout PlanFat32(const DiskGeometry& geometry, const PartitionInfo& partition, std::uint32_t serial = 0);

// Local time as the serial number formula reads it.
struct SerialTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
std::uint32_t VolumeSerialNumber(const SerialTime& t);
SerialTime CurrentSerialTime();

// The three sectors the formatter fills (one sector each, bytesPerSector long).
std::vector<std::uint8_t> BuildBootSector(const Fat32Layout& layout);
std::vector<std::uint8_t> BuildFsInfoSector(const Fat32Layout& layout);
std::vector<std::uint8_t> BuildFirstFatSector(const Fat32Layout& layout);

// Writes zeros from sector 0 over `count` sectors in runs of at most 128
// sectors from one zero-filled buffer; false on the first failed write.
bool ZeroSectors(IFat32Device& device, std::uint32_t bytesPerSector, std::uint64_t count);

struct Fat32Result {
    bool ok = false;
    QString error;  // English, for the helper's log
    Fat32Layout layout;
};

// Formats the device. Nothing already written is undone on failure.
Fat32Result FormatFat32(IFat32Device& device, std::optional<std::uint32_t> serial = std::nullopt);

// A sector buffer aligned for direct I/O.
struct AlignedBuffer {
    explicit AlignedBuffer(std::size_t size);
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

}  // namespace tl::format
