#include "SharedFonts.h"

#include "Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

#include <unistd.h>

namespace tl {

namespace {

using Face = SharedFontSpec::Face;

constexpr std::array<SharedFontSpec, 27> kTable = {{
    {Face::Display, 10, 400, false},
    {Face::Display, 12, 400, false},
    {Face::Display, 13, 700, false},
    {Face::Display, 14, 400, false},
    {Face::Display, 14, 700, false},
    {Face::Display, 16, 400, false},
    {Face::Display, 16, 700, false},
    {Face::Display, 18, 700, false},
    {Face::Display, 26, 700, false},
    {Face::Display, 36, 700, true},
    {Face::Status, 10, 400, false},
    {Face::Status, 12, 400, false},
    {Face::Status, 13, 700, false},
    {Face::Status, 14, 400, false},
    {Face::Status, 14, 700, false},
    {Face::Status, 16, 400, false},
    {Face::Status, 16, 700, false},
    {Face::Status, 18, 700, false},
    {Face::Status, 26, 700, false},
    {Face::Status, 36, 700, true},
    {Face::Dialog, 13, 400, false},
    {Face::Dialog, 15, 700, false},
    {Face::Dialog, 18, 700, false},
    {Face::Dialog, 20, 700, false},
    {Face::Dialog, 22, 700, false},
    {Face::Dialog, 28, 400, false},
    {Face::Dialog, 60, 700, false},
}};

const QString kDisplayName = QStringLiteral("HCR Dotum");
const QString kDialogName = QStringLiteral("MS Shell Dlg");
const QString kFallbackUiFace = QStringLiteral("DejaVu Sans");

bool guiRunning()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// The largest pixel size up to the cell height whose line height fits it.
int pixelSizeForCell(QFont font, int cellHeight)
{
    int size = cellHeight;
    if (!guiRunning())
        return size;
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight)
            break;
    }
    return size;
}

}  // namespace

int SharedFontPixelSize(const QFont& font, SharedFontSpec::Face face, int cellHeight)
{
    if (face == Face::Status)
        return std::max(1, cellHeight * 3 / 4);
    return pixelSizeForCell(font, cellHeight);
}

const std::array<SharedFontSpec, 27>& SharedFontTable()
{
    return kTable;
}

QString HangulFace(const QStringList& installedFamilies)
{
    static const char* const candidates[] = {"NanumGothic", "Nanum Gothic", "NanumBarunGothic",
                                             "Noto Sans CJK KR", "UnDotum", "Baekmuk Dotum"};
    for (const char* name : candidates)
        if (installedFamilies.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    return kDisplayName;
}

QString StatusFace(const QStringList& installedFamilies, const QString& uiFace)
{
    static const char* const candidates[] = {"NanumBarunGothic", "Noto Sans CJK KR"};
    for (const char* name : candidates)
        if (installedFamilies.contains(QLatin1String(name), Qt::CaseInsensitive))
            return QLatin1String(name);
    const QString hangul = HangulFace(installedFamilies);
    return hangul != kDisplayName ? hangul : uiFace;
}

void SharedFonts::Create()
{
    QStringList installed;
    QString uiFace = kFallbackUiFace;
    if (guiRunning()) {
        installed = QFontDatabase::families();
        uiFace = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    m_displayFace = HangulFace(installed);
    // The desktop's interface font is often much wider (DejaVu Sans) than
    // the status font was; a Hangul face is close to it in both languages.
    m_statusFace = StatusFace(installed, uiFace);
    m_dialogFace = uiFace;
    // Code that names the faces the windows were drawn for gets the installed ones.
    if (m_displayFace != kDisplayName)
        QFont::insertSubstitution(kDisplayName, m_displayFace);
    QFont::insertSubstitution(kDialogName, m_dialogFace);

    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const SharedFontSpec& spec = kTable[i];
        const QString& face = spec.face == Face::Display ? m_displayFace
                              : spec.face == Face::Status ? m_statusFace
                                                          : m_dialogFace;
        QFont font(face);
        font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        font.setStyleHint(spec.roman ? QFont::Serif : QFont::AnyStyle, QFont::PreferAntialias);
        // NanumGothic's hinted small sizes draw the full stop like a comma
        // ("15,03,2024"): drawn unhinted it stays a dot.
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setPixelSize(SharedFontPixelSize(font, spec.face, spec.cellHeight));
        m_fonts[i] = font;
    }
    m_redPen = QPen(QColor(255, 0, 0), 3, Qt::SolidLine);
    m_created = true;
}

const QFont& SharedFonts::font(int number) const
{
    if (number < 1 || number > kCount)
        return m_empty;
    return m_fonts[std::size_t(number - 1)];
}

SystemInfo ParseCpuInfo(const QByteArray& cpuinfo)
{
    SystemInfo info;
    QString name;
    int nameRank = 0;  // a better source of the name replaces a worse one
    for (const QByteArray& raw : cpuinfo.split('\n')) {
        const qsizetype colon = raw.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = raw.left(colon).trimmed().toLower();
        const QString value = QString::fromUtf8(raw.mid(colon + 1).trimmed());
        if (key == "processor") {
            bool number = false;
            value.toInt(&number);
            if (number)
                ++info.processors;
            else if (nameRank < 1 && !value.isEmpty())
                name = value, nameRank = 1;  // older ARM kernels name the CPU here
            continue;
        }
        int rank = 0;
        if (key == "model name")
            rank = 4;
        else if (key == "cpu model")
            rank = 3;
        else if (key == "hardware")
            rank = 2;
        if (rank > nameRank && !value.isEmpty())
            name = value, nameRank = rank;
    }
    info.cpuName = name.isEmpty() ? QStringLiteral("Don't Know") : name;
    return info;
}

SystemInfo ReadSystemInfo()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    SystemInfo info = ParseCpuInfo(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    if (info.processors <= 0)
        info.processors = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return info;
}

void LogSystemLine()
{
    const SystemInfo info = ReadSystemInfo();
    TL_WRITE_LOG("CPU: %s   ProcessNum: %d", info.cpuName.toUtf8().constData(), info.processors);
}

}  // namespace tl
