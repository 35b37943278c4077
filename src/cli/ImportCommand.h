#pragma once

#include "Command.h"

namespace tq::cli {

// tallowmere import FILE... [--on-clash refuse|keep|replace] [--changes FILE.xlsx]
//                  [--db FILE] [--report-folder DIR]
// Imports report files as the batch import does, without questions: each
// file's records in one transaction, all or none. By default files whose
// codes clash with existing records are refused and listed in the conflict
// report in the report folder; its path is the last line. With keep or
// replace every clashing record of every file is settled that way, and the
// records replaced are listed field by field in the change report. Exit 0
// when every file was imported as chosen, 1 when some file's clashes were
// refused, 2 on an error.
class ImportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("import"); }
    QString summary() const override;
    QString synopsis() const override;
    QString description() const override;
    void configure(QCommandLineParser &parser) override;
    int run(const QCommandLineParser &parser, CommandContext &ctx) override;
};

} // namespace tq::cli
