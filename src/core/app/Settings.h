#pragma once

#include "app/SettingKeys.h"

#include <QString>
#include <memory>

class QSettings;

namespace tq {

// The program's small per-machine settings store: named values under key
// paths relative to the program's main key ("" is the main key itself). It is
// an INI file kept by QSettings; TALLOWMERE_SETTINGS names another file.
// The program reaches its values through the keys of SettingKeys.h.
class Settings {
public:
    static inline const QString MainKey = QLatin1StringView(SettingKeys::MainGroup);
    static inline const QString EnvKey = QLatin1StringView(SettingKeys::EnvGroup);
    static inline const QString DataKey = QLatin1StringView(SettingKeys::DataGroup);

    // An empty path takes TALLOWMERE_SETTINGS or the user's standard location.
    explicit Settings(const QString &iniPath = QString());
    ~Settings();
    Settings(const Settings &) = delete;
    Settings &operator=(const Settings &) = delete;

    QString filePath() const;

    // A key's value, or its default when the value is missing, empty (text)
    // or not a whole number (integer and yes/no, the latter stored as 1 or 0).
    QString get(const SettingKey<QString> &key) const;
    int get(const SettingKey<int> &key) const;
    bool get(const SettingKey<bool> &key) const;
    // Writes land on disk at once; false when the store refused them.
    bool set(const SettingKey<QString> &key, const QString &value);
    bool set(const SettingKey<int> &key, int value);
    bool set(const SettingKey<bool> &key, bool value);

    // The store's primitives under a group and a value name, which the keys
    // above use; a test reads the stored layout through them.
    // The default is used when the value is missing or empty.
    QString readString(const QString &key, const QString &name, const QString &def = QString()) const;
    // The default is used when the value is missing or not a whole number.
    int readInteger(const QString &key, const QString &name, int def) const;
    bool contains(const QString &key, const QString &name) const;

    // Writes land on disk at once; false when the store refused them.
    bool writeString(const QString &key, const QString &name, const QString &value);
    bool writeInteger(const QString &key, const QString &name, int value);
    bool writeBool(const QString &key, const QString &name, bool value);

private:
    bool sync();
    std::unique_ptr<QSettings> m_store;
};

// Preferences the program keeps in memory while it runs.
struct Preferences {
    QString imePrefer;            // preferred input method
    bool inputWndStyle = false;   // 简约 (true) or 传统 (false) entry window style
    bool importPrinciple = false; // false: give up a whole import on the first bad record
};

// Start-up settings step: on a machine without a stored Version the first-start
// values are written; otherwise the stored preferences are read.
Preferences initialiseSettings(Settings &settings, const QString &programDir);

} // namespace tq
