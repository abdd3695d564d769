/*
 * Finds recorder cards among the mounted volumes and reads their descriptive files. Volumes are
 * filtered by kind, readiness and label into card records, from which the choosers' texts are
 * built. Titles travel separately: a reader fills a CardTitles from setting.ini, and
 * ApplyCardTitles copies it into the viewer settings. Flags in that structure tell which parts
 * were really read, so that the rest can be left as it was.
 */
#include "CardInfo.h"

#include "common/FileIo.h"
#include "common/Profile.h"
#include "common/Text.h"
#include "common/UnicodeText.h"
#include "player/core/ViewerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace tl {

namespace {

// folder/name with the name found in any case; the plain join when nothing
// matches (so a later open fails as it should).
QString childNoCase(const QString& folder, const QString& name)
{
    const QString found = FindFileNoCase(folder, name);
    return found.isEmpty() ? folder + u'/' + name : found;
}

QString cleanRoot(const QString& root)
{
    return QDir::cleanPath(root);
}

QString sizeText(const RecorderCard& card)
{
    return FormatC("(%2.2fGB/%2.2fGB)", double(card.size.free), double(card.size.total));
}

// A profile text as the player reads it: at most 255 characters, unescaped,
// then cut to `keep` characters when keep > 0.
QString readTitle(const ProfileFile& file, QStringView section, QStringView key, const QString& def, int keep)
{
    // The 255 limit counts the text as stored, with its escapes, while keep counts the characters
    // left after unescaping.
    QString value = UnescapeUnicodeText(file.readString(section, key, def).left(255));
    if (keep > 0 && value.size() > keep)
        value.truncate(keep);
    return value;
}

// CH%d_TITLE of every camera, whole; a camera the file does not name keeps
// "CAM%d".
void readCameraTitles(const ProfileFile& file, CardTitles& t)
{
    // Keys count from 0 and default names from 1, so a missing CH0_TITLE gives CAM1.
    for (int c = 0; c < int(t.cameras.size()); ++c)
        t.cameras[std::size_t(c)] = readTitle(file, u"DEVICE", QStringLiteral("CH%1_TITLE").arg(c),
                                              QStringLiteral("CAM%1").arg(c + 1), 0);
}

}  // namespace

float BytesToCutGB(qint64 bytes)
{
    if (bytes <= 0)
        return 0.0f;
    // Flooring whole hundredths keeps the two-decimal text from rounding up. For example,
    // 2000000000 bytes are about 1.8626 units, which becomes 186 and then 1.86.
    const double hundredths = std::floor(double(bytes) / 1024.0 / 1024.0 / 1024.0 * 100.0);
    return float(hundredths * 0.01);
}

DiskSizeGB GetDiskSizeGB(const VolumeInfo& volume)
{
    // A volume that is not ready reports 0 for both sizes.
    if (!volume.ready)
        return {};
    return {BytesToCutGB(volume.bytesFree), BytesToCutGB(volume.bytesTotal)};
}

bool IsMasterCard(const QString& root)
{
    if (root.isEmpty())
        return false;
    const QString config = FindFileNoCase(cleanRoot(root), QStringLiteral("config"));
    if (config.isEmpty())
        return false;
    const QString master = FindFileNoCase(config, QStringLiteral("master.ini"));
    // A folder that happens to be called master.ini does not count.
    return !master.isEmpty() && QFileInfo(master).isFile();
}

std::vector<RecorderCard> ListRecorderCards(const VolumeProvider& provider)
{
    std::vector<RecorderCard> cards;
    for (const VolumeInfo& v : provider.Volumes()) {
        // The limit counts accepted cards, not volumes looked at, so other volumes ahead of a card
        // do not use up places.
        if (int(cards.size()) >= kMaxListedCards)
            break;
        // A volume that does not answer has no label to read.
        if (v.kind != VolumeKind::Removable || !v.ready)
            continue;
        if (v.label != QLatin1String(kRecorderCardLabel))
            continue;
        RecorderCard card;
        card.root = v.mountPoint;
        card.label = v.label;
        card.master = IsMasterCard(v.mountPoint);
        card.size = GetDiskSizeGB(v);
        cards.push_back(std::move(card));
    }
    return cards;
}

QString CardBoxText(const RecorderCard& card)
{
    // The closing blank is there for ordinary cards too; the star is added after it.
    QString text = card.root + QStringLiteral(" - ") + card.label + u' ' + sizeText(card) + u' ';
    if (card.master)
        text += QChar(0x2605);
    return text;
}

QString DriveButtonText(const RecorderCard& card)
{
    return card.root + QStringLiteral(" - ") + card.label + u' ' + sizeText(card);
}

QString ParseRecorderVersion(const QByteArray& bytes)
{
    // The text ends at the first zero byte, which is cut before decoding. Only the first equals
    // sign separates, so "version=RB7700_1.02=b" gives "1.02=b".
    QByteArray data = bytes.left(255);
    const qsizetype zero = data.indexOf('\0');
    if (zero >= 0)
        data.truncate(zero);
    QString text = QString::fromLocal8Bit(data);
    const qsizetype eq = text.indexOf(u'=');
    if (eq >= 0)
        text = text.mid(eq + 1);
    text.remove(QStringLiteral("RB7700_"), Qt::CaseSensitive);
    return text;
}

QString ReadRecorderVersion(const QString& cardRoot)
{
    if (cardRoot.isEmpty())
        return {};
    const QString folder = childNoCase(cleanRoot(cardRoot), QStringLiteral("device_info"));
    const QString path = childNoCase(folder, QStringLiteral("version.ini"));
    QFile file;
    if (!OpenRegularFile(file, path))
        return {};
    return ParseRecorderVersion(file.read(255));
}

QString CardSettingPath(const QString& root)
{
    const QString config = childNoCase(cleanRoot(root), QStringLiteral("config"));
    return childNoCase(config, QStringLiteral("setting.ini"));
}

CardTitles ReadCardTitles(const QString& root)
{
    CardTitles t;
    // Clearing alarmOutRead makes ApplyCardTitles keep the alarm output names already in the
    // settings, while the camera, alarm input and signal names go back to their defaults.
    if (root.isEmpty()) {
        // Nothing to read: the defaults, and the alarm outputs stay as they are.
        t.alarmOutRead = false;
        return t;
    }
    ProfileFile file;
    file.load(CardSettingPath(root));
    readCameraTitles(file, t);
    // The limit of 6 characters just fits the default names, Alarm1 to Alarm4.
    for (int i = 0; i < 4; ++i)
        t.alarmIn[std::size_t(i)] = readTitle(file, u"EVENT", QStringLiteral("ALARMIN%1_TITLE").arg(i),
                                              QStringLiteral("Alarm%1").arg(i + 1), 6);
    // With POWERTYPE 1 the first alarm input takes its title from ALARMIN10_TITLE. This has to
    // follow the loop, whose value for input 0 it replaces; when the key is missing the title
    // becomes Alarm1, not the ALARMIN0_TITLE text.
    if (file.readInt(u"DEVICE", u"POWERTYPE", 0) == 1)
        t.alarmIn[0] = readTitle(file, u"EVENT", u"ALARMIN10_TITLE", QStringLiteral("Alarm1"), 6);
    for (int i = 0; i < 2; ++i)
        t.alarmOut[std::size_t(i)] = readTitle(file, u"EVENT", QStringLiteral("ALARMOUT%1_TITLE").arg(i),
                                               QStringLiteral("AlarmOut%1").arg(i + 1), 0);
    // The structure's initial names serve as the defaults here. "Reverse", the longest, is exactly
    // 7 characters and so survives the cut.
    for (int i = 0; i < 4; ++i)
        t.signal[std::size_t(i)] =
            readTitle(file, u"EVENT", QStringLiteral("SIGNAL%1_TITLE").arg(i), t.signal[std::size_t(i)], 7);
    t.preEventSeconds = file.readInt(u"RECORD", u"EVTREC_PRE", 20);
    return t;
}

CardTitles ReadFolderTitles(const QString& root)
{
    CardTitles t;
    // Tells the receiver that preEventSeconds is just the initial 20 and not a value from the
    // folder.
    t.preEventRead = false;
    ProfileFile file;
    // An empty root skips the load, and the reads below then work on an empty profile. Unlike
    // ReadCardTitles, alarmOutRead stays true, so the alarm output names are replaced in this case
    // as well.
    if (!root.isEmpty())
        file.load(CardSettingPath(root));
    readCameraTitles(file, t);
    for (int i = 0; i < 4; ++i)
        t.alarmIn[std::size_t(i)] = readTitle(file, u"EVENT", QStringLiteral("ALARMIN%1_TITLE").arg(i),
                                              QStringLiteral("Alarm%1").arg(i + 1), 0);
    for (int i = 0; i < 2; ++i)
        t.alarmOut[std::size_t(i)] = readTitle(file, u"EVENT", QStringLiteral("ALARMOUT%1_TITLE").arg(i),
                                               QStringLiteral("AlarmOut%1").arg(i + 1), 0);
    for (int i = 0; i < 4; ++i)
        t.signal[std::size_t(i)] =
            readTitle(file, u"EVENT", QStringLiteral("SIGNAL%1_TITLE").arg(i), t.signal[std::size_t(i)], 0);
    return t;
}

// Stores names only: the pre-event time and its flag are left for the caller to deal with. Signal
// names are copied one by one, which touches just the first four entries of the settings.
void ApplyCardTitles(ViewerSettingsValues& settings, const CardTitles& titles)
{
    settings.cameraNames = titles.cameras;
    settings.alarmInputNames = titles.alarmIn;
    if (titles.alarmOutRead)
        settings.alarmOutputNames = titles.alarmOut;
    for (std::size_t i = 0; i < titles.signal.size(); ++i)
        settings.signalNames[i] = titles.signal[i];
}

}  // namespace tl
