// The texts of the analysis window's result panel and status line as plain
// values: the figures of an analysed drive formatted as the panel shows
// them, where each text goes, and the status line's texts. Labels come from
// the language file at each call, so a change of language shows at the next
// paint.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/EDAJudgement.h"
#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"

#include <QString>

#include <functional>
#include <vector>

namespace tl {

// "YYYY.MM.DD HH:MM  ~  YYYY.MM.DD HH:MM" of the drive's first and last second.
QString FormatResultPeriod(SYSTEMTIME first, SYSTEMTIME last);
// "12.34 km", or "7.67 Mile" with useMile 1 (any other value is km).
QString FormatResultDistance(int metres, int useMile);
// "100 km/h", or "62.14 MPH" with useMile 1.
QString FormatResultSpeed(int kmh, int useMile);
// "3 ( 3.00/Hour )": a count and its rate per hour.
QString FormatResultCount(int count, float ratePerHour);
// "00:01:30 ( 2.00% )": a time and its whole percent of the drive.
QString FormatResultShare(int seconds, int recordCount);

// One text of the result panel. Left texts start at x, right texts end at x.
struct ResultPanelText {
    enum class Align { Left, Right };
    int x = 0;
    int y = 0;
    Align align = Align::Left;
    bool bold = false;  // the first line's 18-pixel bold font; the others 13-pixel
    QString text;
    int column = 0;     // 0 period and ids, 1-3 the label and value columns
    bool value = false;  // a figure (right-aligned) rather than a label
};

// The panel's texts for an analysed drive (none without records): the
// period, the ids, driving time, distance, speeds, and each event's count
// with its rate or its time with its share. The judgement gives the rates.
std::vector<ResultPanelText> MakeResultPanelTexts(const EDAResult& result, const EDRSettings& settings,
                                                  int useMile);

// Moves the label and value columns right where the texts in the fonts in
// use would run into each other (a long label and a long figure in one
// column, or a column's figures into the next column's labels): a column's
// figures end at least 8 pixels after its longest label plus its longest
// figure, and the next column's labels start at least 10 pixels after them.
// With texts that fit, every text keeps its place. width(text, bold) is the
// drawn width of a text.
void FitResultPanelColumns(std::vector<ResultPanelText>& texts,
                           const std::function<int(const QString&, bool)>& width);

// The status line's texts: with an analysed drive "DATALOADED" at (20, 3)
// and "SELECTEDTIME : YYYY.MM.DD HH:MM:SS " at (200, 3), else "NODATA" at (20, 3).
struct StatusLineText {
    int x = 0;
    int y = 0;
    QString text;
};
std::vector<StatusLineText> MakeStatusLineTexts(bool analyzed, SYSTEMTIME selected);

}  // namespace tl
