/*
 * Keeps a scrambled list of the sample folder's files in Settings and adds those files to the
 * window's list on request. BuildSampleSnapshot lists the folder, joins the paths with '|' and
 * stores them through ScrambleText. SampleSnapshotIsCurrent unscrambles the stored text and checks
 * it against the folder beside the running program. LoadSampleFiles unscrambles the text again and
 * adds each path that exists and is not listed yet. Both directions share transform, which maps
 * each character through its Windows-1252 code and shifts it by the matching key character.
 */
#include "mainwindow/sample_files.h"

#include "common/failure.h"
#include "common/location_tags.h"
#include "common/paths.h"
#include "common/procedure.h"
#include "common/prompts.h"
#include "filelist/add_folder.h"
#include "mainwindow/form1.h"
#include "platform/event_loop.h"
#include "platform/file_helpers.h"
#include "platform/settings.h"
#include "platform/settings_keys.h"
#include "platform/shell.h"

#include <QTreeWidget>

#include <array>
#include <optional>

namespace slidevane {

namespace {

// transform refuses texts longer than this, and SampleSnapshotIsCurrent rejects them before
// unscrambling.
constexpr qsizetype kLongestScrambledText = 32767;

// Windows-1252 from 0x80 to 0x9F; the five codes it leaves undefined stand for the C1 control
// character of the same number, as the Windows conversion does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar charOf(int code) {
    // Codes in the table's range are looked up in the table. Any other code below 256 maps to the
    // same Unicode value.
    if (code >= 0x80 && code <= 0x9F) return QChar(kHighControls[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

// The character's Windows-1252 code, or none when it has no form there.
std::optional<int> codeOf(QChar c) {
    const char16_t u = c.unicode();
    // Below 0x80 and from 0xA0 to 0xFF the code equals the Unicode value. Between them, only the
    // table's characters have a code.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < static_cast<int>(kHighControls.size()); ++i)
        if (kHighControls[i] == u) return 0x80 + i;
    return std::nullopt;
}

template <class Shift>
QString transform(const QString& text, const QString& key, EventLoop& events, Shift shift) {
    // The character counter is a 16-bit integer.
    if (text.size() > kLongestScrambledText) throw Failure(fail::Overflow);
    // An empty key gives no character to shift by, and the modulo below would divide by zero.
    if (key.isEmpty()) throw Failure(fail::InvalidProcedureCall);
    QString result;
    result.reserve(text.size());
    qsizetype k = 0;
    for (const QChar c : text) {
        const std::optional<int> code = codeOf(c);
        // The key is used cyclically from its first character, and it advances for every text
        // character, including those passed through unchanged.
        const std::optional<int> keyCode = codeOf(key.at(k));
        // A key character outside Windows-1252 fails the whole call, even when the text character
        // would be kept.
        if (!keyCode) throw Failure(fail::InvalidProcedureCall);
        result += code ? charOf(shift(*code, *keyCode)) : c;
        k = (k + 1) % key.size();
        // Yields once per character, so long texts do not block the event loop.
        events.yield();
    }
    return result;
}

}  // namespace

QString SampleFolderPath(const QString& programFolder) {
    return programFolder + QStringLiteral("/Samples/");
}

QString ScrambleText(const QString& text, const QString& key, EventLoop& events) {
    // Sums of 256 or more drop by 255. Code 200 with key code 100 gives 300 − 255 = 45.
    return transform(text, key, events, [](int code, int keyCode) {
        const int sum = code + keyCode;
        return sum >= 256 ? sum - 255 : sum;
    });
}

QString UnscrambleText(const QString& text, const QString& key, EventLoop& events) {
    return transform(text, key, events, [](int code, int keyCode) {
        // Undoes the shift: 45 − 100 = −55, plus 255, gives 200 again.
        const int difference = code - keyCode;
        return difference <= 0 ? difference + 255 : difference;
    });
}

void BuildSampleSnapshot(Settings& settings, FileSystem& fs, EventLoop& events,
                         const QString& programFolder) {
    const QString folder = SampleFolderPath(programFolder);
    // A missing sample folder lists nothing; it is not a failure.
    const QStringList names = FolderExists(fs, folder).value_or(false)
                                  ? ListFolderFiles(fs, folder, QStringLiteral("*.*"))
                                  : QStringList();
    QStringList paths;
    // The folder already ends with its separator, so each name is appended directly.
    for (const QString& name : names) paths << folder + name;
    // An empty list is stored as an empty text, so the next start records again.
    settings.WriteSetting(settings_key::kSnapshot,
                          ScrambleText(paths.join(QLatin1Char('|')), kSnapshotKey, events));
}

bool SampleSnapshotIsCurrent(Settings& settings, FileSystem& fs, EventLoop& events,
                             const QString& programFolder) {
    const QString stored = settings.ReadSetting(settings_key::kSnapshot, QString());
    // Too long to be unscrambled: no list of this program's.
    if (stored.isEmpty() || stored.size() > kLongestScrambledText) return false;
    const QString folder = SampleFolderPath(programFolder);
    // One path outside this folder rejects the whole list. Among the paths inside it, one that
    // exists is enough.
    bool anyExists = false;
    for (const QString& path :
         UnscrambleText(stored, kSnapshotKey, events).split(QLatin1Char('|'))) {
        if (!path.startsWith(folder)) return false;
        if (PathExists(fs, path)) anyExists = true;
    }
    return anyExists;
}

bool ListHasEntry(const QTreeWidget& list, const QString& text) {
    bool found = false;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->text(0) == text) found = true;
    return found;
}

void LoadSampleFiles(Form1& form) {
    const AppServices& services = form.services();
    // When nothing is stored, the default text is unscrambled like any stored text. Only paths
    // that exist are added below.
    const QString list = UnscrambleText(
        services.settings.ReadSetting(settings_key::kSnapshot, QStringLiteral("False")),
        kSnapshotKey, services.events);
    const QStringList paths =
        list.isEmpty() ? QStringList() : list.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    for (const QString& path : paths)
        if (PathExists(services.fs, path) && !ListHasEntry(*form.ListView1, path))
            form.addFile(path);
    // The question is asked even when no file was added.
    if (services.prompts.message(kOpenSampleFolderQuestion, Prompts::Buttons::YesNo) ==
        Prompts::Answer::Yes)
        services.shell.openFolder(SampleFolderPath(services.programFolder));
}

void Form1::PushButton8_Click() {
    Procedure p(services_.prompts, tags::Form1_PushButton8_Click);
    p.run(100, [&] { LoadSampleFiles(*this); });
}

}  // namespace slidevane
