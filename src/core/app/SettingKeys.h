#pragma once

#include <QString>

namespace tq {

// What reading a missing value gives; text defaults are written as literals.
template <typename T> struct SettingDefault {
    using type = T;
};
template <> struct SettingDefault<QString> {
    using type = const char *;
};

// One value of the settings store: its group (the key path below the
// program's main key, empty for the main key itself), its value name and
// what reading it gives when it is missing. Groups and names are what other
// installations already have on disk: they never change.
template <typename T> struct SettingKey {
    const char *group;
    const char *name;
    typename SettingDefault<T>::type defaultValue;
};

// Every value the program keeps in its settings store.
namespace SettingKeys {

inline constexpr const char *MainGroup = "";
inline constexpr const char *EnvGroup = "Options/EnvSetting";
inline constexpr const char *DataGroup = "Data";

// The first-start mark: the version of the program that set it; without it
// ("000") the start is a first start.
inline constexpr SettingKey<QString> Version{MainGroup, "Version", "000"};
// Written on a first start, read by nobody.
inline constexpr SettingKey<QString> ServicePack{MainGroup, "ServicePack", ""};
inline constexpr SettingKey<QString> FilePath{MainGroup, "FilePath", ""};
inline constexpr SettingKey<int> AppTyp{MainGroup, "AppTyp", 0};
// 1: the record list is shown; anything else: hidden.
inline constexpr SettingKey<int> ShowGrid{MainGroup, "ShowGrid", 1};
// Where the published version mark is; none: there is nothing to check.
inline constexpr SettingKey<QString> UpdateUrl{MainGroup, "UpdateUrl", ""};
// Where check results and conflict reports go; none: the documents folder.
inline constexpr SettingKey<QString> ReportFolder{MainGroup, "ReportFolder", ""};
// Where grouping definitions are exchanged; none: the documents folder.
inline constexpr SettingKey<QString> StatAnnals{MainGroup, "Stat-Annals", ""};

// The preferred input method of the entry windows.
inline constexpr SettingKey<QString> ImePrefer{EnvGroup, "ImePrefer", ""};
// Entry window style: 0 传统, anything else 简约.
inline constexpr SettingKey<int> InputWndStyle{EnvGroup, "InputWndStyle", 0};
// Stored empty by the options dialog, read by nobody.
inline constexpr SettingKey<QString> OrganisationName{EnvGroup, "OrganisationName", ""};
// Stored by the options dialog (1: skip failing records); every start begins with 0.
inline constexpr SettingKey<int> ImportPrinciple{EnvGroup, "ImportPrinciple", 0};
// The region code of the record saved last, proposed for the next new one.
inline constexpr SettingKey<int> AppLastCity{EnvGroup, "AppLastCity", 0};

// Form filler and telephone of the record saved last, proposed for the next new one.
inline constexpr SettingKey<QString> LastFiller{DataGroup, "c905", ""};
inline constexpr SettingKey<QString> LastPhone{DataGroup, "c906", ""};
// The list export's "只导出显示的部分", stored as 1 or 0.
inline constexpr SettingKey<bool> ExportShownOnly{DataGroup, "CheckBox1", false};

} // namespace SettingKeys

} // namespace tq
