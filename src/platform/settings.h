#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace slidevane {

// The per-user settings store: text values under one application and one section.
class Settings {
  public:
    virtual ~Settings() = default;
    // The stored text, or the default when the key is absent.
    virtual QString ReadSetting(const QString& key, const QString& defaultValue) = 0;
    // Stores the text at once.
    virtual void WriteSetting(const QString& key, const QString& value) = 0;
};

// QSettings in the native format: organization "Kestrova", group "Slidevane" (on Linux the file
// Kestrova.conf in the user's configuration folder). Every write goes to disk at once.
class NativeSettings : public Settings {
  public:
    NativeSettings();
    // A store in a file of its own, for tests.
    explicit NativeSettings(const QString& fileName);
    ~NativeSettings() override;

    QString ReadSetting(const QString& key, const QString& defaultValue) override;
    void WriteSetting(const QString& key, const QString& value) override;

  private:
    std::unique_ptr<QSettings> store_;
};

}  // namespace slidevane
