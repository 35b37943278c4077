#pragma once

#include "Command.h"

namespace tq::cli {

// tallowmere compare A B [--out FILE.xlsx]
// Compares two survey databases or report files record by record, by code:
// the records only in A, only in B, and the changed ones with each changed
// field, old and new; then a summary line of counts. Neither file is
// touched. Exit 0 when the files hold the same records, 1 when they differ,
// 2 on an error.
class CompareCommand : public Command {
public:
    QString name() const override { return QStringLiteral("compare"); }
    QString summary() const override;
    QString synopsis() const override { return QStringLiteral("A B [--out FILE.xlsx]"); }
    QString description() const override;
    void configure(QCommandLineParser &parser) override;
    int run(const QCommandLineParser &parser, CommandContext &ctx) override;
};

} // namespace tq::cli
