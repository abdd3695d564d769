/*
 * Runs the viewer settings against a temporary home, to which the documents, config and program
 * folders are redirected. Constructing the settings object picks the edition from the program
 * folder's vendor value and makes the output folders; Load then reads the live file, and each Save
 * method writes its own keys back. Tests store through one object and read through a fresh one or
 * straight from the file, so that values held only in memory cannot pass. The folder overrides
 * have to be set before an object is constructed, because its paths are fixed then.
 */
#include "player/core/ViewerPassword.h"
#include "player/core/ViewerSettings.h"

#include "common/Folders.h"
#include "common/Profile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

using tl::CViewerSettings;
using tl::ProfileRect;

// Gives each test its own home. The overrides are global state, so two of these tests cannot run
// at once in one process.
class ViewerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { useVendor(std::nullopt); }
    void TearDown() override
    {
        // An empty override clears the redirection, so later tests do not look for folders in a
        // home that is deleted along with the fixture.
        for (auto f : {tl::Folder::Documents, tl::Folder::UserConfig, tl::Folder::Program})
            tl::SetFolderOverride(f, {});
    }
    // A fresh home: documents, config and program folders; the program
    // folder's zodirovu.ini carries the vendor value when one is given.
    void useVendor(std::optional<int> vendor)
    {
        // The former home is deleted when the pointer takes the new one. A settings object made
        // before this call still holds paths into the old home, so make a new one afterwards.
        m_home = std::make_unique<tl::test::TempDir>();
        tl::SetFolderOverride(tl::Folder::Documents, docs());
        tl::SetFolderOverride(tl::Folder::UserConfig, config());
        tl::SetFolderOverride(tl::Folder::Program, program());
        // Only the program folder is made here. Documents and .config are left out on purpose of
        // the setup, so tests see the settings code create what it needs.
        QDir().mkpath(program());
        // Without a value no ini file is written, and the absent file itself selects the default
        // edition.
        if (vendor)
            m_home->write("program/zodirovu.ini", QString("[RunParam]\r\nVENDER=%1\r\n").arg(*vendor).toUtf8());
    }
    QString docs() const { return m_home->file("Documents"); }
    QString config() const { return m_home->file(".config"); }
    QString program() const { return m_home->file("program"); }
    // Writes the live file of the default edition.
    void writeLive(const QByteArray& text)
    {
        // Must name the same file as liveFile(), only relative to the home. It fits the default
        // edition alone; other vendors use other folders.
        m_home->write(".config/HARNOX/RB7700D/zodirovu.ini", text);
    }
    QString liveFile() const { return config() + "/HARNOX/RB7700D/zodirovu.ini"; }

    std::unique_ptr<tl::test::TempDir> m_home;
};

// Lists everything below root as paths relative to it, sorted by name, each folder directly before
// its contents. Joined with blanks, the list describes a whole tree in one string, such as "A A/B
// A/C".
QStringList tree(const QString& root)
{
    QStringList out;
    QDir dir(root);
    for (const QString& e : dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        out << e;
        // The recursive call returns names relative to the subfolder, so the folder's name is put
        // in front at each level on the way back.
        if (QFileInfo(dir.filePath(e)).isDir())
            for (const QString& sub : tree(dir.filePath(e)))
                out << e + "/" + sub;
    }
    return out;
}

// The vendor value decides the folder names, the settings path and the web address. With 5 there
// is no edition folder at all: BACKUP, JPG, META and VIDEO lie directly in the documents folder.
TEST_F(ViewerSettingsTest, VendorChoosesEditionAndFolders)
{
    struct Case {
        std::optional<int> vendor;
        const char* docsTree;
        const char* liveFile;
        const char* web;
    };
    const Case cases[] = {
        {std::nullopt, "HARNOX HARNOX/RB7700D HARNOX/RB7700D/BACKUP HARNOX/RB7700D/JPG HARNOX/RB7700D/META HARNOX/RB7700D/VIDEO",
         "HARNOX/RB7700D/zodirovu.ini", "https://harnox.example"},
        {11, "Quelvix Quelvix/ZR5 Quelvix/ZR5/BACKUP Quelvix/ZR5/JPG Quelvix/ZR5/META Quelvix/ZR5/VIDEO",
         "Quelvix/ZR5/zodirovu.ini", "https://quelvix.example"},
        {22, "Tracklens Tracklens/QM4400 Tracklens/QM4400/BACKUP Tracklens/QM4400/JPG Tracklens/QM4400/META Tracklens/QM4400/VIDEO",
         "Tracklens/QM4400/zodirovu.ini", ""},
        {5, "BACKUP JPG META VIDEO", "zodirovu.ini", ""},
    };
    for (const Case& c : cases) {
        useVendor(c.vendor);
        CViewerSettings s;
        // Compared before Load is called, which shows that the constructor alone makes the output
        // folders.
        EXPECT_EQ(tree(docs()).join(' '), c.docsTree) << c.vendor.value_or(-1);
        EXPECT_EQ(s.settingsFile, config() + "/" + c.liveFile);
        EXPECT_EQ(s.vendorWebAddress, c.web);
        s.Load();
        EXPECT_EQ(s.aviFolder, s.outputRoot + "/VIDEO");
        EXPECT_EQ(s.metaFolder, s.outputRoot + "/META");
        EXPECT_TRUE(s.hddLoadFolder.isEmpty());
        // The first write makes the live file; the program folder is never written.
        const QStringList programBefore = tree(program());
        // Loading has only read: defaults were used and no file came into being. SaveOptions below
        // is what creates it, along with its folders.
        EXPECT_FALSE(QFileInfo::exists(s.settingsFile));
        EXPECT_TRUE(s.SaveOptions());
        EXPECT_TRUE(QFileInfo::exists(s.settingsFile));
        EXPECT_EQ(tree(program()), programBefore);
    }
}

TEST_F(ViewerSettingsTest, EnsureOutputFoldersRemakesAMissingOne)
{
    CViewerSettings s;
    // The removal must succeed, which also proves that the folder was there after construction and
    // that the next call really makes it again.
    ASSERT_TRUE(QDir(s.outputRoot + "/JPG").removeRecursively());
    EXPECT_TRUE(s.EnsureOutputFolders());
    EXPECT_TRUE(QFileInfo(s.outputRoot + "/JPG").isDir());
    EXPECT_EQ(s.outputRoot, docs() + "/HARNOX/RB7700D");
}

// Sets every stored value away from its default and stores it through the
// writers; a fresh object that loads the file must come out equal.
TEST_F(ViewerSettingsTest, EveryWriterRoundTrips)
{
    CViewerSettings s;
    // The locale is fixed because it supplies defaults: this one gives miles and the month first.
    // The 0 for useMile and 2 for dateFormat set below therefore differ from what a lost write
    // would load.
    s.Load(QLocale(QLocale::English, QLocale::UnitedStates));

    s.language = 1, s.useMile = 0, s.speedDisplay = 0, s.dateFormat = 2, s.timeFormat = 1;
    s.smartCalibration = 1, s.audioGain = 7, s.graphMaxSpeed = 140, s.graphMaxG = 3, s.graphMaxRpm = 6000;
    s.maxSpeed = 130, s.maxRpm = 5000, s.checkEcoSpeedFrom = 40, s.checkEcoSpeedTo = 75;
    s.checkMaxSpeed = 90, s.checkMaxRpm = 2800, s.maxGValue = 2, s.checkGValue = 350;
    s.layoutType = 1, s.layoutInterlock = 1, s.imageSoften = 1, s.mosaicPcSetting = 1, s.mosaicBackup = 0;
    s.deinterlace = 3, s.displayTime = 1;
    // Stores the option fields set above in one go. The rest of the settings have writers of their
    // own, called one by one below.
    ASSERT_TRUE(s.SaveOptions());
    ASSERT_TRUE(s.SaveViewMode(4));
    ASSERT_TRUE(s.SaveAudioChannel());
    ASSERT_TRUE(s.SaveMirror(0, 1));
    ASSERT_TRUE(s.SaveMirror(4, 1));
    s.zoom[3] = {2, 5, 0, 0, 0, 0, 0, 0, 10, 20, 300, 200};
    ASSERT_TRUE(s.SaveZoom(3));
    // Pane 0 takes channel 2, and the pane that showed channel 2 gets channel 0 in return, hence
    // 2, 1, 0 at the start of the order checked below.
    ASSERT_TRUE(s.SavePaneChannel(0, 2));
    s.appRect = {10, 20, 1210, 820};
    ASSERT_TRUE(s.SaveAppRect());
    s.mapRect = {100, 100, 500, 400};
    // True means the window is in its normal state. With false the call succeeds without storing
    // anything.
    ASSERT_TRUE(s.SaveMapRect(true));
    s.gsensorCheck = 0x12345;
    // The negative left edge checks that signed coordinates survive the encoding, as on a screen
    // left of the main one.
    s.gsensorRect = {-50, 10, 300, 200};
    ASSERT_TRUE(s.SaveGsensorWindow(true));
    ASSERT_TRUE(s.SaveWindowVisibility(true, false));
    ASSERT_TRUE(s.SaveViewerPassword(4321));
    ASSERT_TRUE(s.SaveLanguage());
    ASSERT_TRUE(s.SaveBackupFolder("/media/backup"));
    ASSERT_TRUE(s.SaveAviFolder("/data/avi"));
    ASSERT_TRUE(s.SaveJpgFolder(QString::fromUtf8("/data/사진")));
    ASSERT_TRUE(s.SaveHddLoadFolder("/media/card"));
    ASSERT_TRUE(s.SaveMetaFolder("/data/meta"));
    s.nameFirst = "Ann", s.nameLast = "Lee", s.company = "Fleet Co", s.policyNumber = "P-1";
    s.contactNumber = "+44 1", s.email = "ann@example.com", s.registrationNumber = "AB12 CDE";
    ASSERT_TRUE(s.SaveUploadForm());
    // An odd multiplier with 32-bit wrap gives each row a different value, so rows that are
    // swapped, lost or repeated show up.
    for (int i = 0; i < 256; ++i)
        s.mosaic.rows[i] = 0x9E3779B9u * std::uint32_t(i + 1);
    ASSERT_TRUE(s.SaveMosaic());

    CViewerSettings again;
    again.Load(QLocale(QLocale::English, QLocale::UnitedStates));
    // The main window's rectangle is stored as its four APP values only.
    EXPECT_EQ(again.appRect, ProfileRect{});
    // Load leaves this rectangle empty, so it is copied over by hand. Without that, the comparison
    // of the whole objects would fail on this field alone.
    again.appRect = s.appRect;
    EXPECT_TRUE(again == s);
    EXPECT_EQ(again.paneChannel, (std::array<int, 9>{2, 1, 0, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(again.audioChannel, 0);
    EXPECT_EQ(again.mirror, (std::array<int, 8>{1, 0, 0, 0, 1, 0, 0, 0}));
    // The width is derived from the rectangle: right edge 1210 minus left edge 10.
    EXPECT_EQ(again.appWidth, 1200);
    EXPECT_EQ(again.mosaic, s.mosaic);
    EXPECT_TRUE(again.CheckViewerPassword(4321));

    // MOSAIC: 1024 bytes and the checksum byte as hex.
    tl::ProfileFile file;
    ASSERT_TRUE(file.load(s.settingsFile));
    const QString mosaic = file.readString(u"GUI", u"MOSAIC");
    // 1024 bytes for 256 rows of 4 bytes, plus one checksum byte, at two hexadecimal digits each:
    // 1025 times 2 is 2050.
    EXPECT_EQ(mosaic.size(), 2050);
    tl::MosaicRegions decoded;
    EXPECT_TRUE(tl::DecodeProfileStruct(mosaic, &decoded, sizeof decoded));
    EXPECT_EQ(file.readString(u"GUI", u"ZOOM3"), "2,5,0,0,0,0,0,0,10,20,300,200");
    // The key the reader knows as HDDLoadFolder.
    EXPECT_EQ(file.readString(u"RunParam", u"HDDLoadFolder"), "/media/card");

    // A worker's copy does not follow later changes: the worker reads what
    // Snapshot gave (by reference, as it is) after the settings changed.
    decltype(auto) copy = again.Snapshot();
    // Orders the two threads: the new value is written before the flag is set, and the worker
    // reads only after it has seen the flag. If Snapshot gave a view of the live object, the
    // worker would be sure to read 10.
    std::atomic<bool> changed{false};
    int seen = 0;
    std::thread worker([&copy, &changed, &seen] {
        while (!changed)
            std::this_thread::yield();
        seen = copy.checkEcoSpeedTo;
    });
    // Has to come before the flag. The other way round the worker could read too early and see 75
    // even without a real copy.
    again.checkEcoSpeedTo = 10;
    changed = true;
    worker.join();
    // Reading the plain int is sound here because join has already waited for the worker's write.
    EXPECT_EQ(seen, 75);
}

// The file starts out absent, so the GUI section holds just what SaveOptions writes. The test
// therefore fails on an added, dropped or moved key.
TEST_F(ViewerSettingsTest, SaveOptionsWritesItsKeysInOrder)
{
    CViewerSettings s;
    s.Load();
    ASSERT_TRUE(s.SaveOptions());
    tl::ProfileFile file;
    ASSERT_TRUE(file.load(s.settingsFile));
    QStringList keys;
    for (const auto& [key, value] : file.readSection(u"GUI"))
        keys << key;
    EXPECT_EQ(keys.join(' '),
              "LANGUAGE USEMILE SPEEDDISPLAY DATEFORMAT TIMEFORMAT SMARTCALIBRATION AUDIOGAIN GRAPHMAXSPEED "
              "GRAPHMAXG GRAPHMAXRPM MAXSPEED MAXRPM CHECKECOSPEEDFROM CHECKECOSPEEDTO CHECKMAXSPEED "
              "CHECKMAXRPM MAXGVALUE CHECKGVALUE LAYOUTTYPE LAYOUTINTERLOCK IMAGESOFTEN MOSAICPCSETTING "
              "MOSAICBACKUP DEINTERLACE DISPLAYTIME");
}

TEST_F(ViewerSettingsTest, LoadReadsStoredValuesAndRepairsBadOnes)
{
    ProfileRect r{1, 2, 3, 4};
    const QString goodRect = tl::EncodeProfileStruct(&r, sizeof r);
    // Only the last digit is changed, so length and data stay right and the checksum alone is
    // wrong.
    QString badSum = goodRect;
    badSum[badSum.size() - 1] = badSum.back() == u'0' ? u'1' : u'0';
    // Twelve of the rectangle's sixteen bytes with a correct checksum, so it can be refused only
    // for its length.
    const QString shortRect = tl::EncodeProfileStruct(&r, 12);
    writeLive(QString("[GUI]\r\n"
                      "VIEWMODE=12\r\n"
                      "APPTOP=-5\r\n"
                      "APPLEFT=-1\r\n"
                      "CHECKECOSPEEDTO=75\r\n"
                      "AUDIOGAIN=abc\r\n"
                      "ZOOM3=2,5\r\n"
                      "ZOOM4=x,,7\r\n"
                      "MAPRECT=%1\r\n"
                      "GSENSORRECT=%2\r\n"
                      "MOSAIC=00FF\r\n"
                      "POSCHANNEL1=7\r\n"
                      "POSCHANNEL3=9\r\n"
                      "POSCHANNEL4=-1\r\n"
                      "[runparam]\r\n"
                      "hddloadfolder=/media/x\r\n")
                  .arg(shortRect, badSum)
                  .toUtf8());
    CViewerSettings s;
    s.Load();
    // 12 is outside the range of view modes, so the default 1 is used. The negative positions
    // below become 0, and a width missing from the file becomes 1024.
    EXPECT_EQ(s.viewMode, 1);
    EXPECT_EQ(s.appTop, 0);
    EXPECT_EQ(s.appLeft, 0);
    EXPECT_EQ(s.appWidth, 1024);
    EXPECT_EQ(s.checkEcoSpeedTo, 75);
    EXPECT_EQ(s.audioGain, 0);
    // A short list is filled up with zeros. In the next line the x and the empty place both count
    // as 0, while the 7 keeps its third position. A record missing from the file gets the default,
    // which starts with 1.
    EXPECT_EQ(s.zoom[3], (tl::ZoomRecord{2, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.zoom[4], (tl::ZoomRecord{0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.zoom[0], (tl::ZoomRecord{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A structure that fails its check is dropped whole and leaves an empty rectangle; no part of
    // it is used.
    EXPECT_EQ(s.mapRect, ProfileRect{});
    EXPECT_EQ(s.gsensorRect, ProfileRect{});
    EXPECT_EQ(s.mosaic, tl::MosaicRegions{});
    // Channels run from 0 to 8. The stored 7 is taken, while 9 and -1 are refused and panes 3 and
    // 4 fall back to their own numbers.
    EXPECT_EQ(s.paneChannel[1], 7);
    EXPECT_EQ(s.paneChannel[2], 2);
    EXPECT_EQ(s.paneChannel[3], 3);
    EXPECT_EQ(s.paneChannel[4], 4);
    // The file has both names in lower case, so section and key are matched without regard to
    // case.
    EXPECT_EQ(s.hddLoadFolder, "/media/x");
    EXPECT_EQ(s.signalNames[4], "CarPluse");
    EXPECT_EQ(s.alarmInputNames[3], "ALARM4");
    EXPECT_EQ(s.uploadWebPage, "https://quelvix.example/form/embed.php?id=2");

    // The value stored back is the one loaded.
    ASSERT_TRUE(s.SaveOptions());
    EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"CHECKECOSPEEDTO", 0, s.settingsFile), 75);

    // The ends 0 and 8 are valid and -3 is not. The same object is loaded again each time, so the
    // 1 after the 8 shows that a bad value gives the default and does not keep the previous one.
    for (auto [stored, expected] : {std::pair{"8", 8}, {"-3", 1}, {"0", 0}}) {
        writeLive(QString("[GUI]\nVIEWMODE=%1\n").arg(stored).toUtf8());
        s.Load();
        EXPECT_EQ(s.viewMode, expected) << stored;
    }
}

// Each exchange swaps two panes, so every channel stays on exactly one of them. From the order 0
// to 8, the first call gives 2,1,0,3 and so on, the second swaps channels 1 and 5, and the third
// puts 8 on pane 0 and sends channel 2 to pane 8.
TEST_F(ViewerSettingsTest, PaneExchangesKeepEachChannelsPosition)
{
    CViewerSettings s;
    s.Load();
    ASSERT_TRUE(s.SavePaneChannel(0, 2));
    ASSERT_TRUE(s.SavePaneChannel(1, 5));
    ASSERT_TRUE(s.SavePaneChannel(0, 8));
    CViewerSettings again;
    again.Load();
    EXPECT_EQ(again.paneChannel, (std::array<int, 9>{8, 5, 0, 3, 4, 1, 6, 7, 2}));
    // 9 is one past the last channel. It is refused, since no pane could give it up in exchange.
    EXPECT_FALSE(s.SavePaneChannel(0, 9));
}

TEST_F(ViewerSettingsTest, WindowRectanglesAndDefaultLayout)
{
    CViewerSettings s;
    s.Load();
    s.mapRect = {1, 1, 2, 2};
    ASSERT_TRUE(s.SaveMapRect(false));  // minimised or maximised: nothing stored
    // Nothing may have been created by the call above. The check for existence covers a load that
    // reports success although there is no file.
    EXPECT_FALSE(tl::ProfileFile().load(s.settingsFile) && QFileInfo::exists(s.settingsFile));

    // The map is saved as visible and the other window as hidden. The rectangle given for the
    // hidden one does not come back from loading.
    ASSERT_TRUE(s.SaveDefaultRects({0, 0, 800, 600}, true, {800, 0, 1200, 300}, false, {5, 5, 6, 6}));
    // Emptied so that the values checked below can only come from the file.
    s.appRect = s.mapRect = s.gsensorRect = {};
    const tl::DefaultLayout layout = s.LoadDefaultRects();
    ASSERT_TRUE(layout.appRect.has_value());
    EXPECT_EQ(*layout.appRect, (ProfileRect{0, 0, 800, 600}));
    EXPECT_TRUE(layout.mapVisible);
    EXPECT_EQ(s.mapRect, (ProfileRect{800, 0, 1200, 300}));
    EXPECT_FALSE(layout.gsensorVisible);
    // A hidden window yields no rectangle, so the caller can tell "leave it" from an empty
    // rectangle.
    EXPECT_FALSE(layout.gsensorRect.has_value());
    EXPECT_EQ(s.mapVisible, 1);
    EXPECT_EQ(s.gsensorVisible, 0);

    // A damaged default rectangle leaves the object's rectangle as it was.
    tl::WritePrivateProfileString(u"GUI", u"DEFAULTAPPRECT", "0011", s.settingsFile);
    // "0011" is far too short for an encoded rectangle. The call reports none and must not clear
    // the rectangle already held.
    s.appRect = {7, 7, 8, 8};
    EXPECT_FALSE(s.LoadDefaultRects().appRect.has_value());
    EXPECT_EQ(s.appRect, (ProfileRect{7, 7, 8, 8}));
}

// Locale values are only defaults for keys the file lacks. Of the locales here only the United
// States gives miles, and the date order comes from the locale's short date picture.
TEST_F(ViewerSettingsTest, LocaleGivesMilesAndDateOrder)
{
    struct Case {
        QLocale locale;
        int useMile;
        int dateFormat;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1, 1},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 0, 2},
        {QLocale(QLocale::Swedish, QLocale::Sweden), 0, 0},  // ISO yyyy-MM-dd
        {QLocale(QLocale::Korean, QLocale::SouthKorea), 0, 0},
    };
    for (const Case& c : cases) {
        CViewerSettings s;
        s.Load(c.locale);
        EXPECT_EQ(s.useMile, c.useMile) << qPrintable(c.locale.name());
        EXPECT_EQ(s.dateFormat, c.dateFormat) << qPrintable(c.locale.name());
    }
    // The first of the day, month and year letters decides: d gives 2, M gives 1, and y gives 0.
    // Length and punctuation do not matter, and an empty picture gives 0.
    for (auto [picture, expected] : {std::pair{"dd/MM/yyyy", 2}, {"M/d/yyyy", 1}, {"yyyy-MM-dd", 0},
                                     {"d.M.yy", 2}, {"MMM d, y", 1}, {"", 0}})
        EXPECT_EQ(tl::DateFormatForPicture(picture), expected) << picture;

    // A stored value wins over the locale.
    writeLive("[GUI]\nUSEMILE=0\nDATEFORMAT=0\n");
    // The United States would give 1 for both, so the zeros below can only be the stored ones.
    CViewerSettings s;
    s.Load(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(s.useMile, 0);
    EXPECT_EQ(s.dateFormat, 0);
}

TEST_F(ViewerSettingsTest, ViewerPasswordIsKeptAsAVerifier)
{
    CViewerSettings s;
    s.Load();
    EXPECT_FALSE(s.hasViewerPassword());
    // 0 stands for "no password" and is never accepted as one, not even when none is set.
    EXPECT_FALSE(s.CheckViewerPassword(0));

    ASSERT_TRUE(s.SaveViewerPassword(4321));
    const QString stored = tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, s.settingsFile);
    // $y$ is the prefix of yescrypt hashes, which carry their salt and settings in the text. That
    // lets a fresh object check a number without the file holding it.
    EXPECT_TRUE(stored.startsWith("$y$")) << qPrintable(stored);
    EXPECT_FALSE(stored.contains("4321"));
    CViewerSettings again;
    again.Load();
    EXPECT_TRUE(again.CheckViewerPassword(4321));
    EXPECT_FALSE(again.CheckViewerPassword(4322));
    EXPECT_FALSE(again.CheckViewerPassword(0));

    // Two saves of one password carry different salts.
    ASSERT_TRUE(s.SaveViewerPassword(4321));
    EXPECT_NE(tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, s.settingsFile), stored);

    // Below four digits, so it is refused, and the password saved before stays valid.
    EXPECT_FALSE(s.SaveViewerPassword(999));
    EXPECT_TRUE(s.CheckViewerPassword(4321));
    // Saving 0 removes the password; the file then holds a plain "0", not a hash of it.
    ASSERT_TRUE(s.SaveViewerPassword(0));
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, s.settingsFile), "0");
    again.Load();
    EXPECT_FALSE(again.hasViewerPassword());
}

// A password in the earlier encoding is accepted by Load and turned into a hash in memory. The
// file keeps the old form until something is saved, so merely opening the viewer changes nothing
// on disk.
TEST_F(ViewerSettingsTest, EarlierPasswordFormsAreReadAndReplaced)
{
    writeLive(QString("[GUI]\r\nVIEWERPASSWD=%1\r\n").arg(tl::EncodeLegacyViewerPassword(2580)).toUtf8());
    CViewerSettings s;
    s.Load();
    EXPECT_TRUE(s.CheckViewerPassword(2580));
    EXPECT_FALSE(s.CheckViewerPassword(2581));
    // Reading writes nothing; the next save of any setting converts the form.
    const QString legacy = tl::EncodeLegacyViewerPassword(2580);
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, liveFile()), legacy);
    // A setting unrelated to the password is saved on purpose: the pending conversion goes along
    // with whichever save comes first.
    ASSERT_TRUE(s.SaveViewMode(2));
    EXPECT_TRUE(tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, liveFile()).startsWith("$y$"));
    CViewerSettings reread;
    reread.Load();
    EXPECT_TRUE(reread.CheckViewerPassword(2580));

    // A new password given before any other save is not undone by the conversion.
    writeLive(QString("[GUI]\r\nVIEWERPASSWD=%1\r\n").arg(legacy).toUtf8());
    s.Load();
    // The old form has just been loaded and its conversion is still pending. Removing the password
    // has to cancel it, or the save of the view mode below would write the hash of 2580 over the
    // "0".
    ASSERT_TRUE(s.SaveViewerPassword(0));
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, liveFile()), "0");
    ASSERT_TRUE(s.SaveViewMode(3));
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"VIEWERPASSWD", {}, liveFile()), "0");

    // None of these is a password: the numbers do not decode to a valid one, and the last has
    // another hash prefix than the one in use. All count as no password set.
    for (const char* stored : {"0", "", "12", "999999", "abc", "$1$abc$def"}) {
        writeLive(QString("[GUI]\r\nVIEWERPASSWD=%1\r\n").arg(stored).toUtf8());
        s.Load();
        EXPECT_FALSE(s.hasViewerPassword()) << stored;
    }
    // 1000 and 9999 are the ends of the four-digit range. The last check adds one to an encoded
    // number, which must decode to 0 and not to a neighbouring password.
    EXPECT_EQ(tl::DecodeLegacyViewerPassword(tl::EncodeLegacyViewerPassword(1000)), 1000);
    EXPECT_EQ(tl::DecodeLegacyViewerPassword(tl::EncodeLegacyViewerPassword(9999)), 9999);
    EXPECT_EQ(tl::DecodeLegacyViewerPassword(QString::number(tl::EncodeLegacyViewerPassword(5000).toInt() + 1)), 0);
}

// The panes store their zoom each time a recording opens: a file that already
// holds the value is not written again; a new value is.
TEST_F(ViewerSettingsTest, ASaveThatChangesNothingLeavesTheFileAlone)
{
    // The inode number tells whether the file was replaced, since a save puts a new file in place
    // of the old one. This catches even a rewrite with identical content, and no waiting for a new
    // timestamp is needed. It is 0 while there is no file.
    auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(liveFile()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    CViewerSettings s;
    s.Load();
    // These two saves create the file and store both keys, so that repeating them below changes
    // nothing.
    ASSERT_TRUE(s.SaveZoom(0));
    ASSERT_TRUE(s.SaveViewMode(s.viewMode));
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    ASSERT_TRUE(s.SaveZoom(0));
    ASSERT_TRUE(s.SaveViewMode(s.viewMode));
    EXPECT_EQ(inode(), first);

    s.zoom[0] = {2, 5, 0, 0, 0, 0, 0, 0, 10, 20, 300, 200};
    ASSERT_TRUE(s.SaveZoom(0));
    // Old and new file exist side by side until the exchange, so they cannot share a number.
    EXPECT_NE(inode(), first);
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"ZOOM0", {}, liveFile()), "2,5,0,0,0,0,0,0,10,20,300,200");
}

TEST_F(ViewerSettingsTest, FullDiskKeepsTheSettingsFile)
{
    QByteArray live = "[GUI]\r\n";
    // Fills the file well past the 1024-byte limit used below, so that writing it out again in
    // full cannot succeed. The count in the key keeps each line distinct.
    for (int i = 0; live.size() < 2704; ++i)
        live += "NOTE" + QByteArray::number(i) + "=kept\r\n";
    writeLive(live);
    CViewerSettings s;
    s.Load();
    // The lambda reports by number: 0 if the save went through, 1 if it failed with the system's
    // message for a file over the limit, and 2 for another error. Only 1 is right.
    const int status = tl::test::RunWithFileSizeLimit(1024, [&] {
        s.audioGain = 3;
        if (s.SaveOptions())
            return 0;
        return s.lastError().contains("File too large") ? 1 : 2;
    });
    EXPECT_EQ(status, 1);
    // Byte for byte the old content, so a failed save leaves neither a shortened file nor a
    // half-written one.
    EXPECT_EQ(m_home->read(".config/HARNOX/RB7700D/zodirovu.ini"), live);
}

TEST_F(ViewerSettingsTest, FoldersAreKeptWholeAndLineBreaksRefused)
{
    CViewerSettings s;
    s.Load();
    // Longer than the fixed path buffers of old Windows programs. The folder does not need to
    // exist, as only its text is stored.
    const QString longFolder = "/media/" + QString(300, 'x') + "/backup";
    ASSERT_TRUE(s.SaveBackupFolder(longFolder));
    ASSERT_TRUE(s.SaveAviFolder(longFolder + "/avi"));
    CViewerSettings back;
    back.Load();
    EXPECT_EQ(back.backupFolder, longFolder);
    EXPECT_EQ(back.aviFolder, longFolder + "/avi");

    // Our own file keeps blanks and quotes at a folder's ends.
    for (const QString& folder : {QString("/media/ usb stick "), QString("/media/\"quoted\"")}) {
        // INI readers commonly strip outer blanks and one pair of quotes, which would turn these
        // into different folders. They must come back exactly as given.
        ASSERT_TRUE(s.SaveBackupFolder(folder));
        CViewerSettings again;
        again.Load();
        EXPECT_EQ(again.backupFolder.toStdString(), folder.toStdString());
    }
    ASSERT_TRUE(s.SaveBackupFolder(longFolder));

    const QByteArray before = m_home->read(".config/HARNOX/RB7700D/zodirovu.ini");
    // Written as it is, the value would break into lines of its own and add a second GUI section
    // with VIEWERPASSWD=0. The call therefore fails before anything is stored.
    EXPECT_FALSE(s.SaveBackupFolder("/media/x\n[GUI]\nVIEWERPASSWD=0"));
    EXPECT_TRUE(s.lastError().contains("line break")) << s.lastError().toStdString();
    EXPECT_EQ(s.backupFolder, longFolder);  // not silently changed
    EXPECT_EQ(m_home->read(".config/HARNOX/RB7700D/zodirovu.ini"), before);
}

TEST_F(ViewerSettingsTest, NoDocumentsFolderFallsBackToHome)
{
    // Documents cannot exist below a plain file.
    m_home->write("plain", "x");
    // Making a folder below a plain file fails for every user, including root, so this works where
    // removed permissions would not.
    tl::SetFolderOverride(tl::Folder::Documents, m_home->file("plain/Documents"));
    const QByteArray oldHome = qgetenv("HOME");
    // Must be set before the object is constructed, because the constructor chooses and makes the
    // output folders.
    qputenv("HOME", QFile::encodeName(m_home->path()));
    CViewerSettings s;
    s.Load();
    // Put back before the checks, so the changed variable does not reach later tests in the same
    // process.
    qputenv("HOME", oldHome);
    // The edition's folders lie directly in the home, with no Documents level between, and the
    // default backup folder follows the new root.
    EXPECT_EQ(s.outputRoot, m_home->path() + "/HARNOX/RB7700D");
    EXPECT_EQ(s.backupFolder, s.outputRoot + "/BACKUP");
    EXPECT_TRUE(QFileInfo(s.outputRoot + "/VIDEO").isDir());
}

}  // namespace
