/*
 * Forwards each SkinFramework call to an InertSkin after appending a text record of it to calls,
 * so a test can check which calls were made, with which arguments and in which order.
 */
#include "support/recording_skin.h"

namespace slidevane::testing {

namespace {
// Boolean arguments are recorded as the words true and false.
QString boolText(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
}  // namespace

void RecordingSkin::LoadSkin(const QString& path, const QString& iniFileName) {
    // Each record is appended before forwarding; LoadSkin("/a", "b.ini") is logged as
    // "LoadSkin(/a, b.ini)".
    calls << QStringLiteral("LoadSkin(%1, %2)").arg(path, iniFileName);
    skin_.LoadSkin(path, iniFileName);
}

qint32 RecordingSkin::ApplyOptions() {
    calls << QStringLiteral("ApplyOptions()");
    // The inner skin's result is returned unchanged and is not part of the record.
    return skin_.ApplyOptions();
}

void RecordingSkin::setApplyOptions(qint32 options) {
    calls << QStringLiteral("setApplyOptions(%1)").arg(options);
    skin_.setApplyOptions(options);
}

void RecordingSkin::setApplyColors(bool on) {
    calls << QStringLiteral("setApplyColors(%1)").arg(boolText(on));
    skin_.setApplyColors(on);
}

void RecordingSkin::setApplyMetrics(bool on) {
    calls << QStringLiteral("setApplyMetrics(%1)").arg(boolText(on));
    skin_.setApplyMetrics(on);
}

void RecordingSkin::ApplyWindow(qint32 handle) {
    calls << QStringLiteral("ApplyWindow(%1)").arg(handle);
    skin_.ApplyWindow(handle);
}

}  // namespace slidevane::testing
