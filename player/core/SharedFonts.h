// The fonts and the pen the player's windows share (members of the
// application object, made once at start-up), and the start-up line that
// names the processor.
//
// The faces the windows were drawn for are stood in for by installed ones:
// "HCR Dotum" by a Hangul face (NanumGothic from fonts-nanum), the system
// status font by a Hangul face whose figures read well when small
// (NanumBarunGothic: NanumGothic's full stop looks like a comma there), "MS
// Shell Dlg" by the desktop's interface font. Heights are
// cell heights in pixels. A display or dialog font gets the largest pixel
// size whose line height fits the cell (measured when a QGuiApplication
// runs, the cell height itself otherwise). A status font gets the size the
// system status font had at that cell: the interface faces of Windows
// (Segoe UI, Malgun Gothic) are 4/3 of their size high, so three quarters of
// the cell; texts drawn in them (the G values of the MP4 stamp beside their
// labels) have only the room those faces took.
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
// The installed face that stands in for the system status font: our choice
// of Hangul face for figures, else the Hangul face, else the desktop's
// interface font (uiFace).
QString StatusFace(const QStringList& installedFamilies, const QString& uiFace);

// The pixel size of a shared font of that face and cell height (the font
// gives the family and weight that are measured).
int SharedFontPixelSize(const QFont& font, SharedFontSpec::Face face, int cellHeight);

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
