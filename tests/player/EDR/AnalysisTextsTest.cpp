// The result panel's figures and places and the status line's texts
// (without a language file: the keys stand for the texts).
#include "player/EDR/AnalysisTexts.h"

#include "common/LangText.h"

#include <gtest/gtest.h>

#include <QRect>

namespace tl {
namespace {

// Checks how an analysis result becomes text: the formatters of single figures, the panel's list
// of placed texts, the fitting of its columns to a font's widths, and the status line. ADrive
// builds the result that the panel tests then adjust, At finds a text by its position, and Boxes
// turns texts into rectangles so that overlaps can be tested. MakeResultPanelTexts comes first,
// and FitResultPanelColumns then changes the x of those texts in place.
TEST(ResultPanelFormat, Figures)
{
    // The last argument of the distance and speed formatters picks the unit: 1 gives miles, while
    // 0 and 2 both give kilometres. Distances go in as metres, so 12340 / 1609.344 = 7.67 miles,
    // and 100 km/h x 0.6214 = 62.14 MPH.
    const struct {
        QString got, want;
    } cases[] = {
        {FormatResultDistance(12340, 0), "12.34 km"},
        {FormatResultDistance(12340, 1), "7.67 Mile"},
        {FormatResultDistance(12340, 2), "12.34 km"},
        {FormatResultSpeed(100, 0), "100 km/h"},
        {FormatResultSpeed(100, 1), "62.14 MPH"},
        {FormatResultSpeed(100, 2), "100 km/h"},
        {FormatResultCount(3, 3.0f), "3 ( 3.00/Hour )"},
        {FormatResultCount(140, 5.8368f), "140 ( 5.84/Hour )"},
        // 9000 / 3725 = 2 whole percent.
        {FormatResultShare(90, 3725), "00:01:30 ( 2.00% )"},
        {FormatResultShare(0, 0), "00:00:00 ( 0.00% )"},
        {FormatResultShare(400000, 400000), "111:06:40 ( 100.00% )"},
        {FormatResultPeriod(MakeSystemTime(2024, 3, 15, 8, 0, 59), MakeSystemTime(2024, 3, 16, 1, 20, 5)),
         "2024.03.15 08:00  ~  2024.03.16 01:20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// Matches the exact position and returns the first hit, or null when no text is there. The pointer
// refers into the vector passed in, so it is valid only as long as that vector.
const ResultPanelText* At(const std::vector<ResultPanelText>& texts, int x, int y)
{
    for (const ResultPanelText& t : texts)
        if (t.x == x && t.y == y)
            return &t;
    return nullptr;
}

EDAResult ADrive(int seconds)
{
    EDAResult r;
    // The record count serves as the driving time, one record a second: 3725 records show as
    // 01:02:05. The first and last times are fixed and fit only that count, since 08:00:00 to
    // 09:02:04 is 3725 seconds with both ends counted.
    r.recordCount = seconds;
    r.firstTime = MakeSystemTime(2024, 3, 15, 8, 0, 0);
    r.lastTime = MakeSystemTime(2024, 3, 15, 9, 2, 4);
    r.distance = 12340;
    r.topSpeed = 100;
    r.averageSpeed = 57;
    for (const auto& [field, id] : {std::pair{&r.vehicleId[0], u"VEH-0001-SEOUL-12"}}) {
        const std::u16string text(id);
        std::copy(text.begin(), text.end(), field);
    }
    const std::u16string driver(u"D-0001 KIM MINJUN");
    std::copy(driver.begin(), driver.end(), r.driverSlots[0].driverId.begin());
    const std::u16string second(u"D-0002 LEE");
    std::copy(second.begin(), second.end(), r.driverSlots[1].driverId.begin());
    r.driverCount = 2;
    return r;
}

TEST(ResultPanelTexts, FiguresInTheirPlaces)
{
    EDAResult r = ADrive(3725);
    r.overSpeedSeconds = 90;
    r.suddenBrakeCount = 3;
    const std::vector<ResultPanelText> texts = MakeResultPanelTexts(r, EDRSettings(), 0);
    ASSERT_EQ(texts.size(), 31u);
    const ResultPanelText* period = At(texts, 10, 10);
    ASSERT_TRUE(period);
    EXPECT_TRUE(period->bold);
    EXPECT_EQ(period->text, "2024.03.15 08:00  ~  2024.03.15 09:02");
    // Each id after its own label; the first driver's when several drove.
    EXPECT_EQ(At(texts, 10, 35)->text, "VEHICLEID : VEH-0001-SEO");
    // Both ids are cut to 12 characters after their labels: "D-0001 KIM MINJUN" leaves "D-0001 KIM
    // M".
    EXPECT_EQ(At(texts, 10, 50)->text, "DRIVERID : D-0001 KIM M");
    const ResultPanelText* driving = At(texts, 350, 35);
    ASSERT_TRUE(driving);
    EXPECT_EQ(driving->text, "01:02:05");
    EXPECT_EQ(driving->align, ResultPanelText::Align::Right);
    EXPECT_EQ(At(texts, 350, 50)->text, "12.34 km");
    EXPECT_EQ(At(texts, 350, 65)->text, "100 km/h");
    EXPECT_EQ(At(texts, 350, 80)->text, "57 km/h");
    // Over an hour the rate is per hour: 3 x 3600 / 3725.
    EXPECT_EQ(At(texts, 550, 35)->text, "3 ( 2.90/Hour )");
    EXPECT_EQ(At(texts, 770, 35)->text, "00:01:30 ( 2.00% )");
    EXPECT_EQ(At(texts, 205, 35)->text, "DRIVEPERIOD");
    EXPECT_EQ(At(texts, 380, 80)->text, "OVERRPM");
    EXPECT_EQ(At(texts, 580, 80)->text, "IDLING");

    // The same result with unit 1: the stored metres and km/h stay as they are, and only the texts
    // change.
    const std::vector<ResultPanelText> miles = MakeResultPanelTexts(r, EDRSettings(), 1);
    EXPECT_EQ(At(miles, 350, 50)->text, "7.67 Mile");
    EXPECT_EQ(At(miles, 350, 65)->text, "62.14 MPH");
}

TEST(ResultPanelTexts, ShortDrivesRateTheirCounts)
{
    // Under an hour the count is the rate.
    EDAResult r = ADrive(1800);
    // Three brakes in 1800 seconds would scale up to 6.00 an hour, so the 3.00 expected below
    // shows that short drives are not extrapolated.
    r.suddenBrakeCount = 3;
    EXPECT_EQ(At(MakeResultPanelTexts(r, EDRSettings(), 0), 550, 35)->text, "3 ( 3.00/Hour )");
    // Without records the panel stays black: no text at all.
    EXPECT_TRUE(MakeResultPanelTexts(EDAResult{}, EDRSettings(), 0).empty());
}

// Rectangles of the texts for widths given per character (bold wider), 13 high.
std::vector<QRect> Boxes(const std::vector<ResultPanelText>& texts, int perChar)
{
    std::vector<QRect> out;
    for (const ResultPanelText& t : texts) {
        const int w = int(t.text.size()) * (t.bold ? perChar + 3 : perChar);
        // For right-aligned texts x is the right edge, so the box starts one width to the left of
        // it.
        const int left = t.align == ResultPanelText::Align::Right ? t.x - w : t.x;
        out.emplace_back(left, t.y, w, t.bold ? 18 : 13);
    }
    return out;
}

TEST(ResultPanelTexts, ColumnsMoveOnlyWhereTextsWouldMeet)
{
    // Nearly a full day with large figures makes the texts long: 140 x 3600 / 86350 gives "140 (
    // 5.84/Hour )", and 21000 seconds is 05:50:00.
    EDAResult r = ADrive(86350);
    r.suddenAccelCount = 140;
    r.overRpmSeconds = 21000;
    r.overEcoSeconds = 21000;
    const std::vector<ResultPanelText> placed = MakeResultPanelTexts(r, EDRSettings(), 0);
    // Narrow figures (the fonts the panel was drawn for): every text stays.
    std::vector<ResultPanelText> narrow = placed;
    FitResultPanelColumns(narrow, [](const QString& t, bool bold) { return int(t.size()) * (bold ? 7 : 5); });
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(narrow[i].x, placed[i].x) << qPrintable(placed[i].text);

    // Wide ones: the columns move right until no two texts meet, in order.
    for (int perChar : {7, 9}) {
        std::vector<ResultPanelText> wide = placed;
        // This must measure as Boxes does, with 3 more per bold character; otherwise the
        // rectangles checked below would not be the ones the columns were fitted to.
        FitResultPanelColumns(wide, [perChar](const QString& t, bool bold) {
            return int(t.size()) * (bold ? perChar + 3 : perChar);
        });
        const std::vector<QRect> boxes = Boxes(wide, perChar);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Fitting keeps the order of the texts, so index i names the same text in both lists.
            // No text may move left of its first place.
            EXPECT_GE(wide[i].x, placed[i].x);
            EXPECT_GE(boxes[i].left(), 0);
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << perChar << ": " << qPrintable(wide[i].text) << " / " << qPrintable(wide[j].text);
        }
    }
}

TEST(StatusLine, Texts)
{
    // A real time is passed although no data is loaded: the single text expected shows that the
    // time is then left out.
    const std::vector<StatusLineText> none = MakeStatusLineTexts(false, MakeSystemTime(2014, 3, 3, 14, 5, 9));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "NODATA");
    EXPECT_EQ(none[0].x, 20);
    EXPECT_EQ(none[0].y, 3);

    // An all-zero time is still written out, with the year unpadded and the other fields as two
    // digits. The space at the end belongs to the expected text.
    const std::vector<StatusLineText> loaded = MakeStatusLineTexts(true, SYSTEMTIME{});
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].text, "DATALOADED");
    EXPECT_EQ(loaded[1].x, 200);
    EXPECT_EQ(loaded[1].text, "SELECTEDTIME : 0.00.00 00:00:00 ");
    EXPECT_EQ(MakeStatusLineTexts(true, MakeSystemTime(2014, 3, 3, 14, 5, 9))[1].text,
              "SELECTEDTIME : 2014.03.03 14:05:09 ");
}

}  // namespace
}  // namespace tl
