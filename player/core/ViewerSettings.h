// The player's own settings: the edition, the output folders and every key of
// the live "zodirovu.ini" in the per-user configuration folder. Load reads the
// whole file; each writer stores one group of keys at once (one read and one
// write of the file). Built, loaded and written on the user-interface thread;
// a worker takes a copy of the values (Snapshot) when its job starts.
#pragma once

#include "MosaicRegions.h"
#include "player/core/ClaimFormFields.h"
#include "common/Profile.h"
#include "player/EDR/EDRSettings.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tl {

class ProfileFile;
enum class ViewerSettingsGroup;

// A window rectangle as a 16-byte profile struct (left, top, right, bottom).
struct ProfileRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const ProfileRect&) const = default;
};
static_assert(sizeof(ProfileRect) == 16);

// A pane's zoom record: twelve values, the last four the zoom rectangle.
using ZoomRecord = std::array<int, 12>;

// The edition words chosen by the vendor value (section RunParam, key VENDER
// of the program folder's zodirovu.ini).
struct ViewerEdition {
    QString vendorWord;
    QString modelWord;
    QString webAddress;
};
ViewerEdition EditionForVendor(int vendor);

// The defaults the user's locale gives for USEMILE and DATEFORMAT.
int UseMileForLocale(const QLocale& locale);
// 1 for a short date picture that starts with the month and ends with the
// year, 2 for day first and year last, 0 otherwise.
int DateFormatForPicture(QString picture);

// The pane zoom record of a stored text "a,b,c,...": missing or non-numeric
// pieces give 0.
ZoomRecord ParseZoomRecord(const QString& text);
QString ZoomRecordText(const ZoomRecord& record);

// Every value the player keeps between runs, and the folders it works in.
struct ViewerSettingsValues : ClaimFormFields {
    int vendor = 0;

    int dateFormat = 0;   // 0 year-month-day, 1 month-day-year, 2 day-month-year
    int audioGain = 10;
    int timeFormat = 0;   // 0 = 24 hours, 1 = AM/PM
    int useMile = 0;      // 1 = miles, 0 = kilometres
    int viewMode = 1;     // pane layout 0 to 8

    std::array<int, 3> jumpSeconds{5, 30, 60};

    int gsensorCheck = 0x70000;
    int graphMaxSpeed = 100;
    int graphMaxG = 1;
    int graphMaxRpm = 4000;
    int speedDisplay = 1;
    int smartCalibration = 0;
    int displayTime = 0;

    ProfileRect appRect;
    ProfileRect mapRect;
    ProfileRect gsensorRect;

    int layoutType = 0;

    QString programFolder;
    QString vendorWord;
    QString vendorWebAddress;
    QString modelWord;
    QString settingsFile;  // the live zodirovu.ini; empty when there is no config folder
    QString outputRoot;
    QString jpgFolder;
    QString aviFolder;
    QString backupFolder;
    QString hddLoadFolder;
    QString metaFolder;

    // Working values of the AVI and JPEG export dialogs; never stored.
    int aviWorkValue = 0;
    int jpgWorkValue = 0;

    int audioChannel = -1;

    int appTop = 1024;
    int appLeft = 600;
    int appWidth = 1024;
    int appHeight = 600;

    // The stored verifier of the viewer password; empty when none is set.
    QString viewerPasswordVerifier;

    int layoutInterlock = 0;
    int mosaicPcSetting = 0;
    int mosaicBackup = 1;
    int imageSoften = 0;

    QString languageFile;  // set from LoadLanguageFile by the start-up
    int language = 0;

    MosaicRegions mosaic;        // MOSAIC
    MosaicRegions backupMosaic;  // the opened backup set's mask; never in the file

    std::array<int, 8> mirror{};                              // MIRRORVAL1..8
    std::array<int, 9> paneChannel{0, 1, 2, 3, 4, 5, 6, 7, 8};  // POSCHANNEL0..8
    std::array<ZoomRecord, 9> zoom{};                         // ZOOM0..8

    // Default names.
    std::array<QString, 4> alarmInputNames;
    std::array<QString, 2> alarmOutputNames;
    std::array<QString, 5> signalNames;
    std::array<QString, 4> eventSourceNames;
    // The camera titles of channels 0 to 7 ("CAM1".. until a card names them).
    std::array<QString, 8> cameraNames{QStringLiteral("CAM1"), QStringLiteral("CAM2"), QStringLiteral("CAM3"),
                                       QStringLiteral("CAM4"), QStringLiteral("CAM5"), QStringLiteral("CAM6"),
                                       QStringLiteral("CAM7"), QStringLiteral("CAM8")};

    int maxSpeed = 100;
    int checkMaxSpeed = 80;
    int checkMaxRpm = 2400;
    int maxRpm = 3000;
    int maxGValue = 1;
    int checkGValue = 400;
    int checkEcoSpeedFrom = 30;
    int checkEcoSpeedTo = 60;

    int mapVisible = 0;
    int gsensorVisible = 0;
    // MAPTILEURL: the map page's tile-server address ({z}, {x}, {y}); empty
    // means OpenStreetMap's standard tiles.
    QString mapTileUrl;

    int deinterlace = 99;

    // The driving analysis: section EDR and sections CHKGRP0 .. CHKGRP9.
    EDRSettings edr;

    // Section Quelvix: the upload switch, the form's web page and (the
    // base) the accident-claim form's seven texts.
    int uploadCloud = 0;
    QString uploadWebPage;
    // The claim-form upload's FTP server and login, and the account the mail
    // program sends its notice with. Read from section Quelvix when present
    // (UploadServer, UploadPort, UploadUser, UploadPassword, SMTPServer,
    // SMTPPort, SMTPSecurity, SMTPLogin, SMTPPassword), never written by the
    // player; the passwords are never logged or shown.
    QString uploadServer;
    int uploadPort = 21;
    QString uploadUser;
    QString uploadPassword;
    QString smtpServer;
    int smtpPort = 0;
    int smtpSecurity = 0;
    QString smtpLogin;
    QString smtpPassword;

    ViewerSettingsValues();
    bool hasViewerPassword() const { return !viewerPasswordVerifier.isEmpty(); }
    bool operator==(const ViewerSettingsValues&) const = default;
};

// The default window layout (DEFAULT* keys).
struct DefaultLayout {
    std::optional<ProfileRect> appRect;  // none when the stored rectangle is missing or bad
    bool mapVisible = false;
    std::optional<ProfileRect> mapRect;
    bool gsensorVisible = false;
    std::optional<ProfileRect> gsensorRect;
};

class CViewerSettings : public ViewerSettingsValues {
public:
    // Reads VENDER from the program folder's zodirovu.ini, sets the edition
    // words and makes the output folders (Documents/vendor/model/VIDEO, JPG,
    // BACKUP, META) and the live settings folder (config/vendor/model).
    CViewerSettings();

    // A copy of the values for a worker thread.
    ViewerSettingsValues Snapshot() const { return *this; }

    // Makes the output folders again when one of them is missing; true when
    // all of them exist afterwards.
    bool EnsureOutputFolders();

    // Reads every key of the live file (defaults for what is missing). The
    // locale gives USEMILE and DATEFORMAT when they are missing.
    void Load(const QLocale& locale = QLocale());

    // The writers; each stores its group of keys in the live file and returns
    // false when the file could not be written.
    bool SaveViewMode(int mode);
    bool SaveAudioChannel();  // sets the channel to 0 and stores it
    bool SaveMirror(int channel, int flag);  // channel 0 to 7
    bool SaveZoom(int position);             // stores zoom[position]
    bool SavePaneChannel(int channelA, int channelB);  // exchanges two display positions
    bool SaveAppRect();                                // from appRect
    bool SaveMapRect(bool mainWindowNormal);           // stored only when not minimised or maximised
    bool SaveGsensorWindow(bool mainWindowNormal);     // GSENSORCHECK, and the rectangle
    bool SaveWindowVisibility(bool mapShown, bool gsensorShown);
    // Stores a password 1000-9999 as a new verifier, or 0 to remove it.
    // Any other number changes nothing and gives false.
    bool SaveViewerPassword(int password);
    bool SaveLanguage();
    bool SaveOptions();
    bool SaveBackupFolder(const QString& folder);
    bool SaveAviFolder(const QString& folder);
    bool SaveJpgFolder(const QString& folder);
    bool SaveHddLoadFolder(const QString& folder);
    bool SaveMetaFolder(const QString& folder);
    bool SaveUploadForm();
    // Stores the default layout: the main window's rectangle (also taken as
    // appRect) and, for each tool window, whether it shows and where.
    bool SaveDefaultRects(const ProfileRect& app, bool mapShown, const ProfileRect& map, bool gsensorShown,
                          const ProfileRect& gsensor);
    // Reads the default layout into the object (appRect, the visibilities and
    // the rectangles of the visible windows) and returns it for the windows.
    DefaultLayout LoadDefaultRects();

    // True when a viewer password is set and the number is that password.
    bool CheckViewerPassword(int password) const;

    // Stores the privacy mask (mosaic) as MOSAIC.
    bool SaveMosaic();

    // Stores every value of the driving analysis (edr), in one save.
    bool SaveEDRSettings();

    // Why the last writer returned false ("" after a success).
    QString lastError() const { return m_lastError; }

    // While writes are held (the player's start-up), the writers and the
    // readers work on the file in memory; ReleaseWrites writes it once, when
    // it changed. False when the file cannot be read (nothing is held) or
    // cannot be written. The destructor releases writes still held.
    bool HoldWrites();
    bool ReleaseWrites();
    bool WritesHeld() const { return m_held.has_value(); }

    ~CViewerSettings();
    // A copy takes the values, not a hold.
    CViewerSettings(const CViewerSettings& other)
        : ViewerSettingsValues(other), m_lastError(other.m_lastError), m_legacyPassword(other.m_legacyPassword)
    {
    }
    CViewerSettings& operator=(const CViewerSettings& other)
    {
        ViewerSettingsValues::operator=(other);
        m_lastError = other.m_lastError;
        m_legacyPassword = other.m_legacyPassword;
        return *this;
    }

private:
    template <typename Change>
    bool edit(Change change) const;
    bool saveFolder(QString ViewerSettingsValues::*field, const QString& folder, ViewerSettingsGroup group);
    void writeGroup(ProfileFile& file, ViewerSettingsGroup group) const;
    void readViewerPassword(const ProfileFile& file);

    // The live file (settingsFile) as read or as last changed.
    bool readFile(ProfileFile& file) const;

    mutable QString m_lastError;
    // The held file and its bytes when the hold began (null: no file then).
    mutable std::optional<ProfileFile> m_held;
    QByteArray m_heldBefore;
    // The earlier reversible password form as the file holds it: the next
    // save replaces it with the verifier.
    mutable QString m_legacyPassword;
};

}  // namespace tl
