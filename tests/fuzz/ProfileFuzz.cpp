// libFuzzer target for INI profiles. Properties: a file read and written
// without edits keeps every byte; a value written is read back as written
// after a save and reload, or refused; a refused write changes nothing.
#include "common/Profile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray file, valueBytes;
    tl::fuzz::SplitInput(data, size, &valueBytes, &file);
    if (valueBytes.size() > 256)
        valueBytes.truncate(256);

    tl::ProfileFile profile;
    profile.loadBytes(file);
    const QByteArray unchanged = profile.toBytes();
    if (unchanged != file)
        __builtin_trap();
    (void)profile.sectionNames();
    (void)profile.readSection(u"GUI");
    (void)profile.readInt(u"GUI", u"LANGUAGE", 0);

    // The value in UTF-8 (bad bytes replaced), written under a fixed key.
    const QString value = QString::fromUtf8(valueBytes);
    if (!profile.writeString(u"Fuzz", u"Value", value)) {
        if (profile.toBytes() != file)
            __builtin_trap();
        return 0;
    }
    tl::ProfileFile reread;
    reread.loadBytes(profile.toBytes());
    if (reread.readString(u"Fuzz", u"Value", QStringLiteral("<missing>")) != value)
        __builtin_trap();
    return 0;
}
