// The fonts and the pen the player's windows share (members of the
// application object, made once at start-up), and the start-up line that
// names the processor.
//
// The faces the windows were drawn for are stood in for by installed ones:
// "HCR Dotum" by a Hangul face (NanumGothic from fonts-nanum), "MS Shell Dlg"
// and the system status font by the desktop's interface font. Heights are
// cell heights in pixels; each font gets the largest pixel size whose line
// height fits the cell (measured when a QGuiApplication runs, the cell
// height itself otherwise).
#pragma once

#include <QByteArray>
#include <QFont>
#include <QPen>
#include <QString>
#include <QStringList>

#include <array>

namespace tl {

struct SharedFontSpec {
    enum class Face { Display, Status, Dialog };
    Face face;
    int cellHeight;
    int weight;   // 400 normal, 700 bold
    bool roman;   // the family hint of a serifed face
};

// The 27 fonts in the order of their numbers (font 1 is element 0).
const std::array<SharedFontSpec, 27>& SharedFontTable();

// The installed face that stands in for "HCR Dotum": the first Hangul face of
// our list that is installed, or "HCR Dotum" itself when none is.
QString HangulFace(const QStringList& installedFamilies);

class SharedFonts {
public:
    static constexpr int kCount = 27;

    // Makes the fonts and the pen. The faces come from the font database
    // when a QGuiApplication runs; otherwise the fall-back names are used.
    void Create();
    bool created() const { return m_created; }

    // Font 1 to 27 as the windows number them; an empty font for others.
    const QFont& font(int number) const;
    // Solid, 3 pixels wide, red.
    const QPen& redPen() const { return m_redPen; }

    QString displayFace() const { return m_displayFace; }
    QString statusFace() const { return m_statusFace; }
    QString dialogFace() const { return m_dialogFace; }

private:
    bool m_created = false;
    std::array<QFont, kCount> m_fonts;
    QFont m_empty;
    QPen m_redPen;
    QString m_displayFace;
    QString m_statusFace;
    QString m_dialogFace;
};

// The processor name and the number of processors as /proc/cpuinfo tells
// them: the first "model name" (or "Hardware", "cpu model", "Processor")
// line, "Don't Know" when there is none; the count of "processor" lines.
struct SystemInfo {
    QString cpuName;
    int processors = 0;
};
SystemInfo ParseCpuInfo(const QByteArray& cpuinfo);
SystemInfo ReadSystemInfo();

// Logs "CPU: %s   ProcessNum: %d" for this computer.
void LogSystemLine();

}  // namespace tl
