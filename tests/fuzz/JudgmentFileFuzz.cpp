// libFuzzer target for judgment files (a file of the user's choice).
// Properties: a file taken in gives settings the points dialog accepts (no
// score can leave 0..100) and thresholds the judgement can compare with
// (finite numbers); those settings written into a judgment file of our own
// read back the same (to the two decimals the file keeps of a threshold). The input's bytes and the file of our own are read in
// memory, as IMPORT reads a file once it is loaded (opening a file and
// EXPORT's atomic save, with its syncs to the disk, are not what is tested
// here and would cost most of the time of a run).
#include "common/Profile.h"
#include "common/Text.h"
#include "player/EDR/EDRSetupRules.h"
#include "player/EDR/JudgmentFile.h"

#include <QByteArray>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

// A run makes a few thousand small allocations (the lines and keys of two
// files); ten frames of each one's stack are enough for a report and cost
// far less than the default thirty.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=10";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const tl::EDRSettings defaults;
    tl::ProfileFile input;
    input.loadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const tl::JudgmentImport taken = tl::ReadJudgmentProfile(input, defaults);
    if (taken.error != tl::JudgmentImportError::None)
        return 0;
    if (tl::CheckPointSettings(taken.settings))
        __builtin_trap();
    std::vector<double> values;
    values.reserve(tl::JudgmentFileKeys().size());
    for (const tl::EDRSettingKey* key : tl::JudgmentFileKeys()) {
        values.push_back(tl::GetEDRValue(taken.settings, *key));
        if (!std::isfinite(values.back()))
            __builtin_trap();
    }
    // The round trip depends on the settings alone: settings already taken
    // through it (most inputs differ in what the import does not keep)
    // need not be again.
    static std::unordered_set<std::size_t> done;
    const std::size_t hash = std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double)));
    if (done.size() > (1u << 20))
        done.clear();
    if (!done.insert(hash).second)
        return 0;

    tl::ProfileFile written;
    tl::WriteJudgmentKeys(written, taken.settings);
    tl::ProfileFile again;
    again.loadBytes(written.toBytes());
    const tl::JudgmentImport back = tl::ReadJudgmentProfile(again, defaults);
    // The file keeps a threshold to two decimals ("%.2f"): it reads back at that precision.
    tl::EDRSettings expected = taken.settings;
    for (const tl::EDRSettingKey* key : tl::JudgmentFileKeys())
        if (key->format == tl::EDRFormat::Fixed2)
            tl::SetEDRValue(expected, *key,
                            tl::ParseLeadingDouble(tl::FormatC("%.2f", tl::GetEDRValue(taken.settings, *key))));
    if (back.error != tl::JudgmentImportError::None || !(back.settings == expected))
        __builtin_trap();
    return 0;
}
