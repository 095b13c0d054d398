/*
 * Keeps each setting as text under the section group of a QSettings store: the user's native store
 * for the organization, or a named file. Reads sync first so they see what another running copy
 * wrote, and writes sync at once and then turn an access error into a PermissionDenied failure.
 */
#include "platform/settings.h"

#include "common/failure.h"
#include "platform/settings_keys.h"

#include <QSettings>

namespace slidevane {

namespace {

using settings_key::kOrganization;
using settings_key::kSection;

void check(const QSettings& store) {
    if (store.status() == QSettings::AccessError) throw Failure(fail::PermissionDenied);
}

}  // namespace

NativeSettings::NativeSettings()
    : store_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                         kOrganization)) {}

NativeSettings::NativeSettings(const QString& fileName)
    : store_(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {}

NativeSettings::~NativeSettings() = default;

QString NativeSettings::ReadSetting(const QString& key, const QString& defaultValue) {
    store_->sync();  // another running copy may have written since
    const QString fullKey = kSection + QLatin1Char('/') + key;
    // Checking contains first means a stored empty text comes back empty, and only an absent key
    // gives the default.
    if (!store_->contains(fullKey)) return defaultValue;
    return store_->value(fullKey).toString();
}

void NativeSettings::WriteSetting(const QString& key, const QString& value) {
    store_->setValue(kSection + QLatin1Char('/') + key, value);
    store_->sync();
    check(*store_);
}

}  // namespace slidevane
