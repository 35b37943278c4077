/*
 * Wraps a QSettings INI store so the program reads and writes typed values by group and name. The
 * typed get and set overloads turn a SettingKey's group and name into a store path through
 * valuePath. A get falls back to the key's default when the value is missing or unusable. Every
 * write is followed at once by a sync, and the sync's status becomes the write's result.
 * initialiseSettings uses these at start-up: it either writes the first-start values or loads the
 * preferences kept in memory.
 */
#include "app/Settings.h"

#include "app/BuildInfo.h"

#include <QDir>
#include <QSettings>

namespace tq {

namespace {

// Joins group and value name with "/", the QSettings path separator; an empty group puts the value
// at the top level: ("", "Ver") gives "Ver", and ("Env", "Ver") gives "Env/Ver".
QString valuePath(const QString &key, const QString &name)
{
    return key.isEmpty() ? name : key + u'/' + name;
}

} // namespace

Settings::Settings(const QString &iniPath)
{
    QString path = iniPath;
    // An explicit path comes first, then the environment variable, then QSettings' per-user INI
    // location under the fixed organisation and application names.
    if (path.isEmpty())
        path = qEnvironmentVariable("TALLOWMERE_SETTINGS");
    if (path.isEmpty())
        m_store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Corvenlo"),
                                              QStringLiteral("Tallowmere"));
    else
        m_store = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

Settings::~Settings() = default;

QString Settings::filePath() const
{
    return m_store->fileName();
}

QString Settings::readString(const QString &key, const QString &name, const QString &def) const
{
    // A stored empty string and a missing value both become the default.
    const QString v = m_store->value(valuePath(key, name)).toString();
    return v.isEmpty() ? def : v;
}

int Settings::readInteger(const QString &key, const QString &name, int def) const
{
    bool ok = false;
    // Reads through text so that a value written as an int and one edited by hand as " 12 " both
    // give 12; "12a" or an empty value fails toInt and gives the default.
    const int v = m_store->value(valuePath(key, name)).toString().trimmed().toInt(&ok);
    return ok ? v : def;
}

QString Settings::get(const SettingKey<QString> &key) const
{
    // An empty default reads as no text at all, as a missing value always has.
    const QString def = *key.defaultValue ? QString::fromLatin1(key.defaultValue) : QString();
    return readString(QLatin1StringView(key.group), QLatin1StringView(key.name), def);
}

int Settings::get(const SettingKey<int> &key) const
{
    return readInteger(QLatin1StringView(key.group), QLatin1StringView(key.name), key.defaultValue);
}

bool Settings::get(const SettingKey<bool> &key) const
{
    // Yes/no shares the integer path: a default of true is passed as 1, any stored non-zero whole
    // number reads as true, and a stored "yes" is no number, so it yields the default.
    return readInteger(QLatin1StringView(key.group), QLatin1StringView(key.name), key.defaultValue ? 1 : 0) != 0;
}

bool Settings::set(const SettingKey<QString> &key, const QString &value)
{
    return writeString(QLatin1StringView(key.group), QLatin1StringView(key.name), value);
}

bool Settings::set(const SettingKey<int> &key, int value)
{
    return writeInteger(QLatin1StringView(key.group), QLatin1StringView(key.name), value);
}

bool Settings::set(const SettingKey<bool> &key, bool value)
{
    return writeBool(QLatin1StringView(key.group), QLatin1StringView(key.name), value);
}

bool Settings::contains(const QString &key, const QString &name) const
{
    return m_store->contains(valuePath(key, name));
}

bool Settings::sync()
{
    m_store->sync();
    // Every pending change is flushed, not just the last one, and the store's status afterwards
    // decides the result.
    return m_store->status() == QSettings::NoError;
}

bool Settings::writeString(const QString &key, const QString &name, const QString &value)
{
    m_store->setValue(valuePath(key, name), value);
    return sync();
}

bool Settings::writeInteger(const QString &key, const QString &name, int value)
{
    m_store->setValue(valuePath(key, name), value);
    return sync();
}

bool Settings::writeBool(const QString &key, const QString &name, bool value)
{
    // Stored as 1 or 0 so that readInteger, which the bool get uses, reads it back as a whole
    // number.
    m_store->setValue(valuePath(key, name), value ? 1 : 0);
    return sync();
}

Preferences initialiseSettings(Settings &settings, const QString &programDir)
{
    Preferences prefs;
    // No package installer sets the mark here, so the first start sets it
    // after the first-start values: later starts keep what the user chose.
    if (settings.get(SettingKeys::Version) == QLatin1String("000")) {
        // The results of these sets are not checked; the first start goes on even when the store
        // refuses them.
        settings.set(SettingKeys::ServicePack, QStringLiteral("None"));
        settings.set(SettingKeys::FilePath, QDir::toNativeSeparators(programDir));
        settings.set(SettingKeys::AppTyp, 1);
        settings.set(SettingKeys::ImePrefer, QString());
        settings.set(SettingKeys::InputWndStyle, 0);
        // Version is written after the other values, so if the program stops before this line, the
        // next start still finds "000" and writes them all again.
        settings.set(SettingKeys::Version, QStringLiteral(TQ_PRODUCT_VERSION));
        // A first start returns the in-memory defaults rather than reading back what was just
        // written; the empty imePrefer and style 0 written above match those defaults.
        return prefs;
    }
    prefs.imePrefer = settings.get(SettingKeys::ImePrefer);
    // Any non-zero style number counts as true.
    prefs.inputWndStyle = settings.get(SettingKeys::InputWndStyle) != 0;
    return prefs;
}

} // namespace tq
