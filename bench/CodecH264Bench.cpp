// Decoding and converting a 1280x720 30 fps H.264 recording to BGR pictures
// with CCodecH264, side by side with the ffmpeg command-line tool decoding
// the same stream to BGR24 on one thread. Both report frames per second
// (items_per_second). The stream is made by ffmpeg into a temporary folder.
//
//   codec_h264_bench [--frames=N] [benchmark options]
#include "player/codec/CodecH264.h"
#include "player/codec/CodecLog.h"
#include "player/core/RecordingFiles.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
int g_frames = 300;
std::string g_folder;
std::string g_stream;
std::vector<std::vector<std::uint8_t>> g_frames_data;  // each behind its video frame header

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        if (pclose(p) != 0)
            out.clear();
    }
    return out;
}

// Splits an Annex B stream into access units; parameter sets and SEI stay
// with the picture that follows them.
std::vector<std::string> SplitAccessUnits(const std::string& s)
{
    std::vector<std::pair<std::size_t, std::size_t>> nals;  // start code, payload
    const auto* d = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i + 3 <= s.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            nals.emplace_back((i > 0 && d[i - 1] == 0) ? i - 1 : i, i + 3);
            i += 2;
        }
    std::vector<std::string> units;
    std::size_t start = std::string::npos;
    bool hasSlice = false;
    for (const auto& [at, payload] : nals) {
        if (payload >= s.size())
            break;
        const int type = d[payload] & 0x1F;
        const bool slice = type == 1 || type == 5;
        const bool first = slice && payload + 1 < s.size() && (d[payload + 1] & 0x80);
        if (start != std::string::npos && hasSlice && (type == 6 || type == 7 || type == 8 || type == 9 || first)) {
            units.push_back(s.substr(start, at - start));
            start = std::string::npos;
            hasSlice = false;
        }
        if (start == std::string::npos)
            start = at;
        hasSlice = hasSlice || slice;
    }
    if (start != std::string::npos)
        units.push_back(s.substr(start));
    return units;
}

bool Prepare()
{
    char tmpl[] = "/tmp/tl-h264-bench-XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    g_folder = tmpl;
    g_stream = g_folder + "/720p30.h264";
    const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                             "testsrc2=size=1280x720:rate=30 -frames:v " +
                             std::to_string(g_frames) +
                             " -c:v libx264 -preset veryfast -bf 0 -g 30 -x264-params repeat-headers=1 "
                             "-pix_fmt yuv420p -f h264 " +
                             g_stream;
    if (std::system(make.c_str()) != 0)
        return false;
    std::ifstream f(g_stream, std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (const std::string& unit : SplitAccessUnits(stream)) {
        tl::VideoFrameHeader h{};
        h.marker = tl::kVideoFrameMarker;
        h.sizeWord = std::uint32_t(sizeof h + unit.size()) << 12;
        h.flags = 0x200000;
        std::vector<std::uint8_t> frame(sizeof h + unit.size());
        std::memcpy(frame.data(), &h, sizeof h);
        std::memcpy(frame.data() + sizeof h, unit.data(), unit.size());
        g_frames_data.push_back(std::move(frame));
    }
    return int(g_frames_data.size()) == g_frames;
}

void Cleanup()
{
    if (!g_stream.empty())
        unlink(g_stream.c_str());
    if (!g_folder.empty())
        rmdir(g_folder.c_str());
}

void DropLog(const tl::CodecLogEntry&) {}

// Every frame decoded and converted, as a video pane asks for it.
void BM_CodecH264DecodeToBgr(benchmark::State& state)
{
    tl::SetCodecLogSink(&DropLog);
    std::size_t checksum = 0;
    for (auto _ : state) {
        tl::CCodecH264 codec;
        for (const auto& frame : g_frames_data) {
            if (!codec.Decode(kWidth, kHeight, frame.data(), frame.size())) {
                state.SkipWithError("decode failed");
                return;
            }
            const std::uint8_t* picture = codec.GetPicture(false);
            if (!picture) {
                state.SkipWithError("no picture");
                return;
            }
            checksum += picture[kWidth * kHeight * 3 / 2];
        }
    }
    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(g_frames_data.size()));
}
BENCHMARK(BM_CodecH264DecodeToBgr)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ffmpeg command-line tool decoding the same stream to BGR24 on one
// thread; the time is the tool's own -benchmark real time (process start
// and stream probing excluded).
void BM_FfmpegCliDecodeToBgr24(benchmark::State& state)
{
    const std::string command = "ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 "
                                "-f h264 -i " +
                                g_stream + " -fps_mode passthrough -pix_fmt bgr24 -f null - 2>&1";
    const std::regex rtime(R"(rtime=([0-9.]+)s)");
    for (auto _ : state) {
        const std::string out = Run(command);
        std::smatch m;
        if (!std::regex_search(out, m, rtime)) {
            state.SkipWithError("ffmpeg gave no benchmark line");
            return;
        }
        state.SetIterationTime(std::stod(m[1].str()));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(g_frames_data.size()));
}
BENCHMARK(BM_FfmpegCliDecodeToBgr24)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--frames=", 9) == 0)
            g_frames = std::max(1, std::atoi(argv[i] + 9));
    benchmark::Initialize(&argc, argv);
    if (!Prepare()) {
        std::fprintf(stderr, "could not make the test stream with ffmpeg\n");
        Cleanup();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Cleanup();
    return 0;
}
