/*
 * Holds the viewer's settings in memory and keeps them in an ini file in the user's configuration
 * folder. The constructor settles the edition, the output folders and the file path; Load then
 * fills the fields, mostly by walking tables that tie a key to a field, a default and a writer
 * group. Save methods hand a small change to edit, which rereads the file, applies the change and
 * writes the file if its bytes differ. Between HoldWrites and ReleaseWrites both reading and
 * editing work on one copy in memory, which is written at the end.
 */
#include "ViewerSettings.h"

#include "ViewerPassword.h"

#include "common/Folders.h"
#include "common/Profile.h"
#include "common/Text.h"

#include <QDir>
#include <QFileInfo>

#include <climits>
#include <utility>
#include <vector>

namespace tl {

// The writer that stores a key; None: read only, or written by code of its own.
enum class ViewerSettingsGroup {
    None,
    ViewMode,
    AudioChannel,
    Gsensor,
    Visibility,
    Language,
    Options,
    AppRect,
    MapRect,
    GsensorRect,
    AviFolder,
    JpgFolder,
    HddLoadFolder,
    BackupFolder,
    MetaFolder,
    UploadForm,
};

namespace {

using Values = ViewerSettingsValues;
using Group = ViewerSettingsGroup;

constexpr char16_t kRunParam[] = u"RunParam";
constexpr char16_t kGui[] = u"GUI";
constexpr char16_t kUpload[] = u"Quelvix";
constexpr char16_t kFileName[] = u"zodirovu.ini";
// The live file can hold passwords.
constexpr int kSettingsFileMode = 0600;
// Our own file: folders and texts with blanks at their ends read back as set.
constexpr ValueQuoting kQuoting = ValueQuoting::EdgeBlanks;
// Stored when the key is missing, so that the locale decides.
constexpr int kFromLocale = 999;

// The pointer to member lets Load and writeGroup share one table, so a new integer setting needs
// just a field and a row. The range is applied to what was read: a VIEWMODE of 9 becomes 1, and an
// UploadPort of 70000 becomes 21.
struct IntKey {
    const char16_t* section;
    const char16_t* key;
    int Values::*field;
    int def;
    Group group;
    int min = INT_MIN;  // a value outside min..max reads as outside
    int max = INT_MAX;
    int outside = 0;
};

// Integer keys. The Options group is listed in the order SaveOptions writes.
const IntKey kIntKeys[] = {
    {kGui, u"LANGUAGE", &Values::language, 0, Group::Options},
    {kGui, u"USEMILE", &Values::useMile, kFromLocale, Group::Options},
    {kGui, u"SPEEDDISPLAY", &Values::speedDisplay, 1, Group::Options},
    {kGui, u"DATEFORMAT", &Values::dateFormat, kFromLocale, Group::Options},
    {kGui, u"TIMEFORMAT", &Values::timeFormat, 0, Group::Options},
    {kGui, u"SMARTCALIBRATION", &Values::smartCalibration, 0, Group::Options},
    {kGui, u"AUDIOGAIN", &Values::audioGain, 10, Group::Options},
    {kGui, u"GRAPHMAXSPEED", &Values::graphMaxSpeed, 100, Group::Options},
    {kGui, u"GRAPHMAXG", &Values::graphMaxG, 1, Group::Options},
    {kGui, u"GRAPHMAXRPM", &Values::graphMaxRpm, 4000, Group::Options},
    {kGui, u"MAXSPEED", &Values::maxSpeed, 100, Group::Options},
    {kGui, u"MAXRPM", &Values::maxRpm, 3000, Group::Options},
    {kGui, u"CHECKECOSPEEDFROM", &Values::checkEcoSpeedFrom, 30, Group::Options},
    {kGui, u"CHECKECOSPEEDTO", &Values::checkEcoSpeedTo, 60, Group::Options},
    {kGui, u"CHECKMAXSPEED", &Values::checkMaxSpeed, 80, Group::Options},
    {kGui, u"CHECKMAXRPM", &Values::checkMaxRpm, 2400, Group::Options},
    {kGui, u"MAXGVALUE", &Values::maxGValue, 1, Group::Options},
    {kGui, u"CHECKGVALUE", &Values::checkGValue, 400, Group::Options},
    {kGui, u"LAYOUTTYPE", &Values::layoutType, 0, Group::Options},
    {kGui, u"LAYOUTINTERLOCK", &Values::layoutInterlock, 0, Group::Options},
    {kGui, u"IMAGESOFTEN", &Values::imageSoften, 0, Group::Options},
    {kGui, u"MOSAICPCSETTING", &Values::mosaicPcSetting, 0, Group::Options},
    {kGui, u"MOSAICBACKUP", &Values::mosaicBackup, 1, Group::Options},
    {kGui, u"DEINTERLACE", &Values::deinterlace, 99, Group::Options},
    {kGui, u"DISPLAYTIME", &Values::displayTime, 0, Group::Options},

    {kGui, u"VIEWMODE", &Values::viewMode, 1, Group::ViewMode, 0, 8, 1},
    {kGui, u"AUDIOCH", &Values::audioChannel, -1, Group::AudioChannel},
    {kGui, u"GSENSORCHECK", &Values::gsensorCheck, 0x70000, Group::Gsensor},
    {kGui, u"APPWIDTH", &Values::appWidth, 1024, Group::AppRect},
    {kGui, u"APPHEIGHT", &Values::appHeight, 600, Group::AppRect},
    // The defaults 1024 and 600 (with width and height) mean "never placed".
    {kGui, u"APPTOP", &Values::appTop, 1024, Group::AppRect, 0, INT_MAX, 0},
    {kGui, u"APPLEFT", &Values::appLeft, 600, Group::AppRect, 0, INT_MAX, 0},
    {kGui, u"MAPVISIBLE", &Values::mapVisible, 0, Group::Visibility},
    {kGui, u"GSENSORVISIBLE", &Values::gsensorVisible, 0, Group::Visibility},
    {kUpload, u"UploadCloud", &Values::uploadCloud, 0, Group::None},
    {kUpload, u"UploadPort", &Values::uploadPort, 21, Group::None, 1, 65535, 21},
    {kUpload, u"SMTPPort", &Values::smtpPort, 0, Group::None},
    {kUpload, u"SMTPSecurity", &Values::smtpSecurity, 0, Group::None},
};

// A row without an output folder defaults to an empty text, apart from the upload page, for which
// Load supplies the address itself.
struct TextKey {
    const char16_t* section;
    const char16_t* key;
    QString Values::*field;
    int chars;                      // read into a buffer of this many characters; 0: no limit
    const char16_t* outputFolder;   // default: this folder of the output root
    Group group;
};

const TextKey kTextKeys[] = {
    {kRunParam, u"SAVEAVIFOLDER", &Values::aviFolder, 0, u"VIDEO", Group::AviFolder},
    {kRunParam, u"SAVEJPGFOLDER", &Values::jpgFolder, 0, u"JPG", Group::JpgFolder},
    // Read as HDDLoadFolder, written as HddLoadFolder: one key, names match without case.
    {kRunParam, u"HddLoadFolder", &Values::hddLoadFolder, 0, nullptr, Group::HddLoadFolder},
    {kRunParam, u"BACKUPFOLDER", &Values::backupFolder, 0, u"BACKUP", Group::BackupFolder},
    {kRunParam, u"SAVEMETAFOLDER", &Values::metaFolder, 0, u"META", Group::MetaFolder},
    {kUpload, u"UploadWebPage", &Values::uploadWebPage, 260, nullptr, Group::None},
    {kGui, u"MAPTILEURL", &Values::mapTileUrl, 0, nullptr, Group::None},
    {kUpload, u"NameFirst", &Values::nameFirst, 260, nullptr, Group::UploadForm},
    {kUpload, u"NameLast", &Values::nameLast, 260, nullptr, Group::UploadForm},
    {kUpload, u"Company", &Values::company, 260, nullptr, Group::UploadForm},
    {kUpload, u"PolicyNumber", &Values::policyNumber, 260, nullptr, Group::UploadForm},
    {kUpload, u"ContactNumber", &Values::contactNumber, 260, nullptr, Group::UploadForm},
    {kUpload, u"Email", &Values::email, 260, nullptr, Group::UploadForm},
    {kUpload, u"RegistrationNumber", &Values::registrationNumber, 260, nullptr, Group::UploadForm},
    {kUpload, u"UploadServer", &Values::uploadServer, 0, nullptr, Group::None},
    {kUpload, u"UploadUser", &Values::uploadUser, 0, nullptr, Group::None},
    {kUpload, u"UploadPassword", &Values::uploadPassword, 0, nullptr, Group::None},
    {kUpload, u"SMTPServer", &Values::smtpServer, 0, nullptr, Group::None},
    {kUpload, u"SMTPLogin", &Values::smtpLogin, 0, nullptr, Group::None},
    {kUpload, u"SMTPPassword", &Values::smtpPassword, 0, nullptr, Group::None},
};

// Rectangles are stored as the raw bytes of the structure in the GUI section. They have no default
// in the table because Load zeroes the fields first.
struct RectKey {
    const char16_t* key;
    ProfileRect Values::*field;
    Group group;
};

const RectKey kRectKeys[] = {
    {u"MAPRECT", &Values::mapRect, Group::MapRect},
    {u"GSENSORRECT", &Values::gsensorRect, Group::GsensorRect},
};

const QString kDefaultUploadPage = QStringLiteral("https://quelvix.example/form/embed.php?id=2");

// These keys count from 1, so channel 0 is MIRRORVAL1, while the pane and zoom keys below count
// from 0. Existing files depend on both numberings.
QString mirrorKey(int channel)
{
    return QStringLiteral("MIRRORVAL%1").arg(channel + 1);
}
QString paneChannelKey(int channel)
{
    return QStringLiteral("POSCHANNEL%1").arg(channel);
}
QString zoomKey(int position)
{
    return QStringLiteral("ZOOM%1").arg(position);
}

// The base of the output folders: Documents, or the home folder when there
// is no Documents folder (never the root of the file system).
QString DocumentsOrHome()
{
    const QString documents = StandardFolder(Folder::Documents);
    if (!documents.isEmpty() && documents != u"/" && QFileInfo(documents).isDir())
        return documents;
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != u"/" && QFileInfo(home).isDir())
        return home;
    return {};
}

// "base/vendor/model" with the levels whose word is empty left out.
QString editionFolder(const QString& base, const QString& vendor, const QString& model)
{
    // Base "/docs" with words "V" and "M" gives "/docs/V/M"; without a model it gives "/docs/V",
    // and with neither word the base itself.
    QString path = base;
    for (const QString& word : {vendor, model})
        if (!word.isEmpty())
            path += u'/' + word;
    return path;
}

// The six output folders in the order they are tested and made.
QStringList outputFolders(const QString& documents, const QString& vendor, const QString& model)
{
    // Parents stand before their children because makeFolders creates one level at a time. With
    // words "V" and "M" the list starts docs/V, docs/V/M, docs/V/M/VIDEO. With both words empty
    // the first two entries are the same folder, which does no harm to either making or testing
    // them.
    const QString root = editionFolder(documents, vendor, model);
    QStringList folders;
    if (!vendor.isEmpty())
        folders << documents + u'/' + vendor;
    else
        folders << documents;
    folders << root;
    for (const char* sub : {"VIDEO", "JPG", "BACKUP", "META"})
        folders << root + u'/' + QLatin1String(sub);
    return folders;
}

// mkdir does not create missing parents, so the order built by outputFolders matters here.
void makeFolders(const QStringList& folders)
{
    for (const QString& folder : folders)
        QDir().mkdir(folder);  // an existing folder stays; a failure is ignored
}

}  // namespace

// An unknown number gives an edition with empty words, and the vendor and model levels then drop
// out of the output and settings paths.
ViewerEdition EditionForVendor(int vendor)
{
    switch (vendor) {
    case 0:
        return {QStringLiteral("HARNOX"), QStringLiteral("RB7700D"), QStringLiteral("https://harnox.example")};
    case 11:
        return {QStringLiteral("Quelvix"), QStringLiteral("ZR5"), QStringLiteral("https://quelvix.example")};
    case 22:
        return {QStringLiteral("Tracklens"), QStringLiteral("QM4400"), QString()};
    default:
        return {};
    }
}

int UseMileForLocale(const QLocale& locale)
{
    // Only the US system selects miles; a locale with the UK imperial system gets 0.
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? 1 : 0;
}

// Judges the order by the two ends of the picture: "M/d/yy" ends in y and starts with M, giving 1;
// "dd/MM/yyyy" gives 2; "yyyy-MM-dd" does not end in y and gives 0. Upper-case M is the month in
// Qt pictures, so the comparison must keep case.
int DateFormatForPicture(QString picture)
{
    picture.replace(u'/', u'.').replace(u'-', u'.').replace(u',', u'.');
    if (picture.isEmpty() || !picture.endsWith(u'y'))
        return 0;
    if (picture.front() == u'M')
        return 1;
    if (picture.front() == u'd')
        return 2;
    return 0;
}

// Missing pieces stay 0 and surplus ones are ignored, so a shortened or overlong record still
// yields a full array: "1,0,5" fills the first three values and leaves zeros after them.
ZoomRecord ParseZoomRecord(const QString& text)
{
    ZoomRecord record{};
    const QStringList pieces = text.split(u',');
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(record.size()); ++i)
        record[std::size_t(i)] = WToI(pieces[i]);
    return record;
}

// Writes the comma-separated form that ParseZoomRecord reads; the order of the values is their
// meaning, as no names are stored.
QString ZoomRecordText(const ZoomRecord& record)
{
    QStringList pieces;
    for (int v : record)
        pieces << QString::number(v);
    return pieces.join(u',');
}

// Gives a fresh object the same zoom records and upload page that Load produces when their keys
// are missing.
ViewerSettingsValues::ViewerSettingsValues()
{
    for (ZoomRecord& z : zoom)
        z[0] = 1;
    uploadWebPage = kDefaultUploadPage;
}

CViewerSettings::CViewerSettings()
{
    programFolder = StandardFolder(Folder::Program);
    // The vendor number comes from the ini file beside the program, not from the user's file, and
    // has to be known first: its words shape both the output path and the settings path. A missing
    // key means vendor 0.
    vendor = GetPrivateProfileInt(kRunParam, u"VENDER", 0, programFolder + u'/' + QString::fromUtf16(kFileName));
    const ViewerEdition edition = EditionForVendor(vendor);
    vendorWord = edition.vendorWord;
    modelWord = edition.modelWord;
    vendorWebAddress = edition.webAddress;

    const QString documents = DocumentsOrHome();
    // Without a usable base folder outputRoot stays empty, and Load then gives the output folders
    // empty defaults.
    if (!documents.isEmpty()) {
        outputRoot = editionFolder(documents, vendorWord, modelWord);
        makeFolders(outputFolders(documents, vendorWord, modelWord));
    }
    // The live file holds the upload and mail passwords: its folders are the
    // user's alone, and so is the file, also when an earlier version or the
    // user left it open to others.
    const QString config = StandardFolder(Folder::UserConfig);
    // With no configuration folder settingsFile stays empty; edit and HoldWrites then report
    // failure instead of writing somewhere else.
    if (!config.isEmpty()) {
        const QString folder = MakePrivateFolders(config, editionFolder(QString(), vendorWord, modelWord));
        // If the private folders could not be made, the path is still composed in the same shape,
        // so a later save fails or succeeds on the expected file.
        settingsFile = (folder.isEmpty() ? editionFolder(config, vendorWord, modelWord) : folder) + u'/' +
                       QString::fromUtf16(kFileName);
        MakeFilePrivate(settingsFile);
    }
    // The live file comes into being with the first write; nothing is ever
    // written into the program folder.
}

// Works the paths out afresh, so it follows a base folder that has appeared or changed since
// construction. One missing folder is enough to run the whole list through makeFolders, which
// skips those already there.
bool CViewerSettings::EnsureOutputFolders()
{
    const QString documents = DocumentsOrHome();
    if (documents.isEmpty())
        return false;
    outputRoot = editionFolder(documents, vendorWord, modelWord);
    const QStringList folders = outputFolders(documents, vendorWord, modelWord);
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir()) {
            makeFolders(folders);
            break;
        }
    }
    // makeFolders reports nothing, so success is judged by looking again; a plain file in a
    // folder's place also ends in false.
    for (const QString& folder : folders)
        if (!QFileInfo(folder).isDir())
            return false;
    return true;
}

CViewerSettings::~CViewerSettings()
{
    // A hold still open at the end of the object's life is written here, otherwise its changes
    // would be lost.
    ReleaseWrites();
}

bool CViewerSettings::readFile(ProfileFile& file) const
{
    // During a hold the copy in memory is the current state: reading the disk would miss changes
    // not yet written. The caller gets its own copy, so a change that is later refused leaves the
    // held one intact.
    if (m_held) {
        file = *m_held;
        return true;
    }
    return !settingsFile.isEmpty() && file.load(settingsFile);
}

bool CViewerSettings::HoldWrites()
{
    // Holds are not counted. A second call joins the first, and one ReleaseWrites ends both.
    if (m_held)
        return true;
    ProfileFile file(kQuoting);
    if (settingsFile.isEmpty() || !file.load(settingsFile))
        return false;
    file.setFileMode(kSettingsFileMode);
    // A null array marks a file that did not exist, for which ReleaseWrites saves without
    // comparing.
    m_heldBefore = QFileInfo::exists(settingsFile) ? file.toBytes() : QByteArray();
    m_held = std::move(file);
    return true;
}

bool CViewerSettings::ReleaseWrites()
{
    if (!m_held)
        return true;
    // The hold ends before the save is tried, so it is over even when saving fails; later edits go
    // to the disk again, and the held changes are not retried.
    ProfileFile file = std::move(*m_held);
    m_held.reset();
    const QByteArray before = std::exchange(m_heldBefore, QByteArray());
    // A file that already holds every value is not written again.
    if (!before.isNull() && file.toBytes() == before)
        return true;
    if (!file.save()) {
        m_lastError = file.errorString();
        return false;
    }
    return true;
}

void CViewerSettings::Load(const QLocale& locale)
{
    ProfileFile file(kQuoting);
    // The result is not checked: a key that was not read falls back to its default below.
    readFile(file);

    // These names are set afresh on each Load and do not come from the file.
    for (int i = 0; i < 4; ++i)
        alarmInputNames[std::size_t(i)] = QStringLiteral("ALARM%1").arg(i + 1);
    for (int i = 0; i < int(cameraNames.size()); ++i)
        cameraNames[std::size_t(i)] = QStringLiteral("CAM%1").arg(i + 1);
    signalNames = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Brake"),
                   QStringLiteral("Reverse"), QStringLiteral("CarPluse")};
    eventSourceNames = {QStringLiteral("Turn"), QStringLiteral("Accel"), QStringLiteral("Brake"),
                        QStringLiteral("Shock")};

    for (const IntKey& k : kIntKeys) {
        // The default passes through the same range check as a stored value, so a new row's
        // default should lie inside its own range.
        int value = file.readInt(k.section, k.key, k.def);
        if (value < k.min || value > k.max)
            value = k.outside;
        this->*k.field = value;
    }
    readViewerPassword(file);

    for (int channel = 0; channel < int(mirror.size()); ++channel)
        mirror[std::size_t(channel)] = file.readInt(kGui, mirrorKey(channel), 0);
    // Cleared first, so regions from an earlier Load do not linger when the key is missing.
    mosaic = MosaicRegions{};
    file.readStruct(kGui, u"MOSAIC", &mosaic, sizeof mosaic);

    // Must follow the table loop, which puts the marker into the field. The resolved value
    // replaces it in memory, so the next SaveOptions writes a real choice and from then on the
    // locale no longer decides.
    if (useMile == kFromLocale)
        useMile = UseMileForLocale(locale);
    if (dateFormat == kFromLocale)
        dateFormat = DateFormatForPicture(locale.dateFormat(QLocale::ShortFormat));

    for (const TextKey& k : kTextKeys) {
        QString def;
        // Depends on outputRoot from the constructor or EnsureOutputFolders. With a root of
        // "/docs/V/M", a missing SAVEJPGFOLDER reads as "/docs/V/M/JPG".
        if (k.outputFolder)
            def = outputRoot.isEmpty() ? QString() : outputRoot + u'/' + QString::fromUtf16(k.outputFolder);
        else if (k.field == &Values::uploadWebPage)
            def = kDefaultUploadPage;
        // A folder is kept whole: a cut path would name another folder.
        const QString value = file.readString(k.section, k.key, def);
        // One character of the limit is the place of a terminating zero, so a limit of 260 keeps
        // 259 characters.
        this->*k.field = k.chars > 0 ? value.left(k.chars - 1) : value;
    }

    appRect = mapRect = gsensorRect = ProfileRect{};
    for (const RectKey& k : kRectKeys) {
        // Read into a local first, so a failed read leaves the zeroed field alone.
        ProfileRect r;
        if (file.readStruct(kGui, k.key, &r, sizeof r))
            this->*k.field = r;
    }

    // A position outside the nine panes would point past them: such a value
    // reads as the channel's own position.
    for (int channel = 0; channel < int(paneChannel.size()); ++channel) {
        const int position = file.readInt(kGui, paneChannelKey(channel), channel);
        paneChannel[std::size_t(channel)] = position >= 0 && position < int(paneChannel.size()) ? position : channel;
    }
    for (int position = 0; position < int(zoom.size()); ++position)
        zoom[std::size_t(position)] =
            ParseZoomRecord(file.readString(kGui, zoomKey(position), QStringLiteral("1,0,0,0,0,0,0,0,0,0,0,0")));

    edr = ReadEDRSettings(file);
}

// Sorts the stored text into three cases: none set, a verifier taken over as it is, or the earlier
// number form. Both members are cleared first, so a repeated Load does not keep a password that
// has since been removed from the file.
void CViewerSettings::readViewerPassword(const ProfileFile& file)
{
    viewerPasswordVerifier.clear();
    m_legacyPassword.clear();
    const QString stored = file.readString(kGui, u"VIEWERPASSWD", QStringLiteral("0")).trimmed();
    if (stored.isEmpty() || stored == u"0")
        return;
    if (IsViewerPasswordVerifier(stored)) {
        viewerPasswordVerifier = stored;
        return;
    }
    // The earlier reversible form: held as a verifier from now on; the next
    // save replaces it in the file (reading never writes).
    const int password = DecodeLegacyViewerPassword(stored);
    if (password == 0)
        return;
    // The old text is remembered only once a verifier exists, because edit uses that pair to
    // replace one by the other; with an empty verifier it would wipe the key.
    viewerPasswordVerifier = MakeViewerPasswordVerifier(password);
    if (!viewerPasswordVerifier.isEmpty())
        m_legacyPassword = stored;
}

// The single path by which Save methods reach the file. It is const because the settings fields
// stay as they are; what it does change is bookkeeping: the last error, the held copy and the
// remembered old password text.
template <typename Change>
bool CViewerSettings::edit(Change change) const
{
    m_lastError.clear();
    if (settingsFile.isEmpty()) {
        m_lastError = QStringLiteral("No settings file");
        return false;
    }
    // The file is read anew for each edit, so keys changed elsewhere since Load survive unless
    // this change writes them.
    ProfileFile file(kQuoting);
    if (!readFile(file)) {
        m_lastError = file.errorString();
        return false;
    }
    file.setFileMode(kSettingsFileMode);
    // Taken before the change runs, for the comparison further down. Null means there was no file
    // yet, and then the save goes ahead even if nothing differs.
    const QByteArray before = m_held || QFileInfo::exists(settingsFile) ? file.toBytes() : QByteArray();
    change(file);
    // A value the file cannot carry leaves the file as it is.
    if (!file.errorString().isEmpty()) {
        // Nothing has been saved or handed to the held copy at this point, so returning drops the
        // change as a whole.
        m_lastError = file.errorString();
        return false;
    }
    // The earlier password form still in the file is replaced by its verifier.
    if (!m_legacyPassword.isEmpty() &&
        file.readString(kGui, u"VIEWERPASSWD").trimmed() == m_legacyPassword)
        file.writeString(kGui, u"VIEWERPASSWD", viewerPasswordVerifier);
    if (m_held) {
        // Written once, when the hold ends.
        *m_held = std::move(file);
        // The held copy now carries the verifier, so later edits need not look for the old text.
        m_legacyPassword.clear();
        return true;
    }
    // A file that already holds every value is not written again (the panes
    // store their zoom each time a recording opens).
    if (!before.isNull() && file.toBytes() == before) {
        m_legacyPassword.clear();
        return true;
    }
    if (!file.save()) {
        m_lastError = file.errorString();
        return false;
    }
    // Cleared after a successful save only; when saving fails, the next edit tries the replacement
    // again.
    m_legacyPassword.clear();
    return true;
}

// Writes the current field values of one group, so a caller has to set the fields before the edit
// runs. Rows of other groups are left alone, which keeps unsaved changes to them out of the file.
void CViewerSettings::writeGroup(ProfileFile& file, ViewerSettingsGroup group) const
{
    for (const IntKey& k : kIntKeys)
        if (k.group == group)
            file.writeInt(k.section, k.key, this->*k.field);
    for (const TextKey& k : kTextKeys)
        if (k.group == group)
            file.writeString(k.section, k.key, this->*k.field);
    for (const RectKey& k : kRectKeys)
        if (k.group == group)
            file.writeStruct(kGui, k.key, &(this->*k.field), sizeof(ProfileRect));
}

bool CViewerSettings::SaveViewMode(int mode)
{
    // The mode is not checked here, but Load accepts 0 to 8 and turns anything else into 1. The
    // field keeps the new mode even if the file cannot be written.
    viewMode = mode;
    return edit([&](ProfileFile& f) { writeGroup(f, Group::ViewMode); });
}

bool CViewerSettings::SaveAudioChannel()
{
    // Stores 0 whatever the field held. Once the key exists, Load no longer yields the -1 that
    // stands for a missing one.
    audioChannel = 0;
    return edit([&](ProfileFile& f) { writeGroup(f, Group::AudioChannel); });
}

bool CViewerSettings::SaveMirror(int channel, int flag)
{
    // The channel indexes the array, so a wrong one is refused before memory or file is touched.
    if (channel < 0 || channel >= int(mirror.size()))
        return false;
    mirror[std::size_t(channel)] = flag;
    return edit([&](ProfileFile& f) { f.writeInt(kGui, mirrorKey(channel), flag); });
}

bool CViewerSettings::SaveZoom(int position)
{
    if (position < 0 || position >= int(zoom.size()))
        return false;
    // Stores what zoom already holds at this position; the caller fills the record first.
    return edit([&](ProfileFile& f) {
        f.writeString(kGui, zoomKey(position), ZoomRecordText(zoom[std::size_t(position)]));
    });
}

bool CViewerSettings::SavePaneChannel(int channelA, int channelB)
{
    const int n = int(paneChannel.size());
    if (channelA < 0 || channelA >= n || channelB < 0 || channelB >= n)
        return false;
    // Swapping two entries keeps the set of positions intact, so no pane is lost or used twice by
    // this step. From the defaults, channels 0 and 3 end up as POSCHANNEL0=3 and POSCHANNEL3=0.
    std::swap(paneChannel[std::size_t(channelA)], paneChannel[std::size_t(channelB)]);
    return edit([&](ProfileFile& f) {
        // All channels are written, not just the two, so the file holds the complete arrangement.
        for (int channel = 0; channel < n; ++channel)
            f.writeInt(kGui, paneChannelKey(channel), paneChannel[std::size_t(channel)]);
    });
}

bool CViewerSettings::SaveAppRect()
{
    // The file keeps size and corner rather than the rectangle: left 100, top 50, right 1124,
    // bottom 650 becomes width 1024, height 600, top 50, left 100. A negative top or left is
    // stored as it is but read back as 0.
    appWidth = appRect.right - appRect.left;
    appHeight = appRect.bottom - appRect.top;
    appTop = appRect.top;
    appLeft = appRect.left;
    return edit([&](ProfileFile& f) { writeGroup(f, Group::AppRect); });
}

bool CViewerSettings::SaveMapRect(bool mainWindowNormal)
{
    // Skipping counts as success: the rectangle stored earlier simply stays.
    if (!mainWindowNormal)
        return true;
    return edit([&](ProfileFile& f) { writeGroup(f, Group::MapRect); });
}

bool CViewerSettings::SaveGsensorWindow(bool mainWindowNormal)
{
    // The check flags are written in any case, the rectangle only for a normal main window;
    // sharing one edit means at most one write.
    return edit([&](ProfileFile& f) {
        writeGroup(f, Group::Gsensor);
        if (mainWindowNormal)
            writeGroup(f, Group::GsensorRect);
    });
}

bool CViewerSettings::SaveWindowVisibility(bool mapShown, bool gsensorShown)
{
    mapVisible = mapShown ? 1 : 0;
    gsensorVisible = gsensorShown ? 1 : 0;
    return edit([&](ProfileFile& f) { writeGroup(f, Group::Visibility); });
}

// Password 0 removes the protection by storing "0". Any other number outside 1000 to 9999 gives no
// verifier and is refused before the file is touched.
bool CViewerSettings::SaveViewerPassword(int password)
{
    QString stored = QStringLiteral("0");
    QString verifier;
    if (password != 0) {
        verifier = MakeViewerPasswordVerifier(password);
        if (verifier.isEmpty()) {
            m_lastError = QStringLiteral("The password could not be stored");
            return false;
        }
        stored = verifier;
    }
    // The text written here differs from the remembered old form, so edit does not put the
    // previous verifier back over it.
    if (!edit([&](ProfileFile& f) { f.writeString(kGui, u"VIEWERPASSWD", stored); }))
        return false;
    // Updated after the file accepted the change; on failure the former password stays in force.
    viewerPasswordVerifier = verifier;
    return true;
}

bool CViewerSettings::CheckViewerPassword(int password) const
{
    // False covers both a wrong number and no password at all, so callers that must tell them
    // apart ask hasViewerPassword.
    return hasViewerPassword() && CheckViewerPasswordVerifier(password, viewerPasswordVerifier);
}

bool CViewerSettings::SaveLanguage()
{
    // Writes this one key although it also belongs to the Options group, so other options changed
    // in memory are not saved along with it.
    return edit([&](ProfileFile& f) { f.writeInt(kGui, u"LANGUAGE", language); });
}

bool CViewerSettings::SaveOptions()
{
    return edit([&](ProfileFile& f) { writeGroup(f, Group::Options); });
}

// Common path of the five folder setters. The field and the group must belong to the same table
// row: the field receives the folder, and the group decides what is written.
bool CViewerSettings::saveFolder(QString Values::*field, const QString& folder, Group group)
{
    // A folder the file cannot hold (a line break in its path) is refused
    // before anything changes.
    const QString refusal = ProfileFile::writeRefusal(kRunParam, u"BACKUPFOLDER", folder);
    if (!refusal.isEmpty()) {
        m_lastError = QStringLiteral("The folder cannot be stored: %1").arg(refusal);
        return false;
    }
    // Set before the edit, because writeGroup takes the text from the field.
    this->*field = folder;
    return edit([&](ProfileFile& f) { writeGroup(f, group); });
}

bool CViewerSettings::SaveBackupFolder(const QString& folder)
{
    return saveFolder(&Values::backupFolder, folder, Group::BackupFolder);
}

bool CViewerSettings::SaveAviFolder(const QString& folder)
{
    return saveFolder(&Values::aviFolder, folder, Group::AviFolder);
}

bool CViewerSettings::SaveJpgFolder(const QString& folder)
{
    return saveFolder(&Values::jpgFolder, folder, Group::JpgFolder);
}

bool CViewerSettings::SaveHddLoadFolder(const QString& folder)
{
    return saveFolder(&Values::hddLoadFolder, folder, Group::HddLoadFolder);
}

bool CViewerSettings::SaveMetaFolder(const QString& folder)
{
    return saveFolder(&Values::metaFolder, folder, Group::MetaFolder);
}

bool CViewerSettings::SaveMosaic()
{
    // The raw bytes of the structure go into the file, so a change to the layout of MosaicRegions
    // also changes how stored values are read.
    return edit([&](ProfileFile& f) { f.writeStruct(kGui, u"MOSAIC", &mosaic, sizeof mosaic); });
}

bool CViewerSettings::SaveEDRSettings()
{
    // The counterpart of ReadEDRSettings in Load; both work on edr, so it has to be filled in
    // before this call.
    return edit([&](ProfileFile& f) { WriteEDRSettings(f, edr); });
}

bool CViewerSettings::SaveUploadForm()
{
    return edit([&](ProfileFile& f) { writeGroup(f, Group::UploadForm); });
}

// Stores a layout under DEFAULT keys of its own, apart from the rectangles and flags of the
// running windows. Of the fields only appRect follows.
bool CViewerSettings::SaveDefaultRects(const ProfileRect& app, bool mapShown, const ProfileRect& map,
                                       bool gsensorShown, const ProfileRect& gsensor)
{
    appRect = app;
    return edit([&](ProfileFile& f) {
        f.writeStruct(kGui, u"DEFAULTAPPRECT", &app, sizeof app);
        f.writeInt(kGui, u"DEFAULTMAPVISIBLE", mapShown ? 1 : 0);
        // A hidden window's rectangle is not written. An older one may remain in the file, but
        // LoadDefaultRects ignores it while the flag is 0.
        if (mapShown)
            f.writeStruct(kGui, u"DEFAULTMAPRECT", &map, sizeof map);
        f.writeInt(kGui, u"DEFAULTGSENSORVISIBLE", gsensorShown ? 1 : 0);
        if (gsensorShown)
            f.writeStruct(kGui, u"DEFAULTGSENSORRECT", &gsensor, sizeof gsensor);
    });
}

// Returns the stored layout and also copies it into the fields, without writing the file. Fields
// whose rectangle is missing or belongs to a hidden window keep their present value, and the empty
// optional in the result tells the caller so.
DefaultLayout CViewerSettings::LoadDefaultRects()
{
    ProfileFile file(kQuoting);
    readFile(file);
    DefaultLayout layout;
    auto readRect = [&](const char16_t* key) -> std::optional<ProfileRect> {
        ProfileRect r;
        if (file.readStruct(kGui, key, &r, sizeof r))
            return r;
        return std::nullopt;
    };
    layout.appRect = readRect(u"DEFAULTAPPRECT");
    if (layout.appRect)
        appRect = *layout.appRect;
    layout.mapVisible = file.readInt(kGui, u"DEFAULTMAPVISIBLE", 0) != 0;
    layout.gsensorVisible = file.readInt(kGui, u"DEFAULTGSENSORVISIBLE", 0) != 0;
    mapVisible = layout.mapVisible ? 1 : 0;
    gsensorVisible = layout.gsensorVisible ? 1 : 0;
    // The assignment inside the condition is intended: the rectangle is read only for a visible
    // window, and the optional then tests whether one was found.
    if (layout.mapVisible && (layout.mapRect = readRect(u"DEFAULTMAPRECT")))
        mapRect = *layout.mapRect;
    if (layout.gsensorVisible && (layout.gsensorRect = readRect(u"DEFAULTGSENSORRECT")))
        gsensorRect = *layout.gsensorRect;
    return layout;
}

}  // namespace tl
