// libFuzzer target for INI profiles. Properties: a file read and written
// without edits keeps every byte; a value written is read back after a save
// and reload as written (our own files) or as a Windows reader reads it (the
// recorder's files), or refused; a refused write changes nothing.
#include "common/Profile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// What a Windows reader makes of a value written as given: blanks at its
// ends dropped, then one pair of like quotes around it.
QString WindowsReading(const QString& value)
{
    qsizetype b = 0, e = value.size();
    while (b < e && (value[b] == u' ' || value[b] == u'\t'))
        ++b;
    while (e > b && (value[e - 1] == u' ' || value[e - 1] == u'\t'))
        --e;
    QString v = value.mid(b, e - b);
    if (v.size() > 1 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

} // namespace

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

    // The value in UTF-8 (bad bytes replaced), written under a fixed key in
    // both ways of quoting.
    const QString value = QString::fromUtf8(valueBytes);
    for (const tl::ValueQuoting quoting : {tl::ValueQuoting::EdgeBlanks, tl::ValueQuoting::AsGiven}) {
        tl::ProfileFile written(quoting);
        written.loadBytes(file);
        if (!written.writeString(u"Fuzz", u"Value", value)) {
            if (written.toBytes() != file)
                __builtin_trap();
            continue;
        }
        tl::ProfileFile reread;
        reread.loadBytes(written.toBytes());
        const QString back = reread.readString(u"Fuzz", u"Value", QStringLiteral("<missing>"));
        if (back != (quoting == tl::ValueQuoting::EdgeBlanks ? value : WindowsReading(value)))
            __builtin_trap();
    }
    return 0;
}
