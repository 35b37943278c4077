#pragma once

#include "exchange/StatFileWriter.h"
#include "exchange/VariableCatalogue.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace tq::exchange {

// The codebook of an exported list: one line per variable with its code,
// page, caption, kind and value labels, and what the records hold: how many
// have a value and, for numbers, the least and the greatest, and for counts
// and amounts the sum. The figures are gathered from the rows as they are
// written.
class Codebook {
public:
    struct Figures {
        qint64 count = 0; // records with a value (a text that is not empty)
        bool anyNumber = false;
        double minimum = 0, maximum = 0;
        qint64 wholeSum = 0;
        bool wholeOverflow = false; // the whole numbers no longer fit: the sum is approximate
        double realSum = 0;
        bool anyReal = false;

        // A whole number while the sum is exact, a double otherwise; invalid
        // for a variable without numbers.
        QVariant sum() const;
    };

    explicit Codebook(const VariableCatalogue &variables);

    void add(const std::vector<StatCell> &row);
    const std::vector<Figures> &figures() const { return m_figures; }

    // Writes the workbook (one sheet, "变量说明"); raises tq::Error.
    void write(const QString &path) const;

    static QStringList headings();
    // "1=是；2=否；0=未填报"; a code table too long to list is named instead.
    static QString labelsText(const ValueLabelSet &set);

private:
    const VariableCatalogue &m_variables;
    std::vector<Figures> m_figures;
};

} // namespace tq::exchange
