// libFuzzer target for the frame index's loads of a recording: the input is
// split into an index file (.mdx) and a media data file (.mdt), which go
// through every public load path; the first frames of each are read back.
#include "common/Folders.h"
#include "player/core/InfoFrameIdx.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

void ReadSome(tl::CInfoFrameIdx& index)
{
    const int n = int(std::min<std::uint32_t>(index.Count(), 64));
    for (int i = 0; i < n; ++i)
        (void)index.ReadFrameData(i, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = [] {
        tl::SetFolderOverride(tl::Folder::Temp, tl::fuzz::Folder().filePath(QStringLiteral("private")));
        return true;
    }();
    (void)once;
    QByteArray mdx, mdt;
    tl::fuzz::SplitInput(data, size, &mdx, &mdt);
    const QString base = QStringLiteral("0000000001_20240315_095800_001");
    const QString mdtPath = tl::fuzz::WriteInput(base + QStringLiteral(".mdt"),
                                                 reinterpret_cast<const std::uint8_t*>(mdt.constData()), std::size_t(mdt.size()));
    tl::fuzz::WriteInput(base + QStringLiteral(".mdx"), reinterpret_cast<const std::uint8_t*>(mdx.constData()),
                         std::size_t(mdx.size()));
    // Rebuilt indexes of earlier inputs must not stand in for this one's.
    QDir(tl::fuzz::Folder().filePath(QStringLiteral("private"))).removeRecursively();

    {
        tl::CInfoFrameIdx index;
        if (index.LoadFile(mdtPath, true, false) == 1)
            ReadSome(index);
    }
    {
        tl::CInfoFrameIdx index;
        if (index.LoadFile(mdtPath, false, false) == 1)
            ReadSome(index);
    }
    {
        tl::CInfoFrameIdx index;
        index.LoadFile(mdtPath, false, true);
    }
    {
        tl::CInfoFrameIdx index;
        if (index.ScanMediaFile(mdtPath) == 1)
            ReadSome(index);
    }
    {
        tl::CInfoFrameIdx index;
        if (index.OpenIndex(mdtPath) == 1)
            ReadSome(index);
    }
    return 0;
}
