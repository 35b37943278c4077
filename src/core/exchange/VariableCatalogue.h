#pragma once

#include "app/RecordList.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tq::db {
class Database;
}

namespace tq::exchange {

// What a column of a data list holds, as a statistics program should treat it.
enum class VariableKind {
    Code,   // an organisation, region or level code, or the record's state
    YesNo,  // 1 是, 2 否, 0 not answered
    Choice, // one of four answers, 0 not answered
    Amount, // a count or an amount
    Text,
};

// A statistics program's level of measurement.
enum class Measure { Nominal, Scale };

// Meanings of the values of one or more variables.
struct ValueLabelSet {
    QString name; // a name Stata accepts for the set
    std::vector<std::pair<qint32, QString>> labels;
    // Where the meanings come from when they are a code table ("CT_CityName"); empty for fixed lists.
    QString table;
};

// One column of the list as a variable of a statistics file.
struct StatVariable {
    QString name;    // the field code (the column's name)
    QString table;   // the record editor's page the field is on ("表1", "封面"); empty when on none
    QString caption; // the field's caption as the record editor shows it
    VariableKind kind = VariableKind::Amount;
    int width = 0;     // texts: the widest value that can occur, in bytes of UTF-8
    int labelSet = -1; // index into VariableCatalogue::labelSets(); -1 for none

    bool isNumeric() const { return kind != VariableKind::Text; }
    Measure measure() const { return kind == VariableKind::Amount ? Measure::Scale : Measure::Nominal; }
    // "表1 本级工会专职工会干部(人)": page and caption.
    QString label() const { return table.isEmpty() ? caption : table + u' ' + caption; }
};

// The variables of a data list, labelled from the field catalogue, the record
// editor's pages and the code tables: what an analyst would otherwise retype.
class VariableCatalogue {
public:
    // The columns of `query`, in its order. Text widths cover the field's
    // limit and every value the query returns (a record brought in from
    // elsewhere may hold a longer one).
    static VariableCatalogue build(db::Database &db, const ListQuery &query);

    const std::vector<StatVariable> &variables() const { return m_variables; }
    const std::vector<ValueLabelSet> &labelSets() const { return m_sets; }
    const ValueLabelSet *labelsOf(const StatVariable &v) const
    {
        return v.labelSet >= 0 ? &m_sets[std::size_t(v.labelSet)] : nullptr;
    }

    // The width in UTF-8 of a text the editor limits to `gbkBytes` bytes of
    // GBK: a double-byte character there takes three bytes here.
    static int utf8Width(int gbkBytes) { return (gbkBytes * 3 + 1) / 2; }
    // The kind of a variable in words, for the codebook.
    static QString kindName(VariableKind kind);

private:
    int useSet(db::Database &db, const QString &name);

    std::vector<StatVariable> m_variables;
    std::vector<ValueLabelSet> m_sets;
};

} // namespace tq::exchange
