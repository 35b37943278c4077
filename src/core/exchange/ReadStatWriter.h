#pragma once

#include "common/AtomicFile.h"
#include "exchange/StatFileWriter.h"

#include <exception>
#include <sys/types.h>
#include <vector>

struct readstat_writer_s;
struct readstat_variable_s;

namespace tq::exchange {

// SPSS (.sav, rows compressed as SPSS itself does) and Stata (.dta, release
// 118, whose texts are UTF-8) files, written through ReadStat. Each keeps the
// variable labels, value labels and, for SPSS, the measurement levels of the
// catalogue, cut to what the format holds.
class ReadStatWriter : public StatFileWriter {
public:
    enum class Format { Sav, Dta };

    ReadStatWriter(Format format, const QString &path);
    ~ReadStatWriter() override;
    ReadStatWriter(const ReadStatWriter &) = delete;
    ReadStatWriter &operator=(const ReadStatWriter &) = delete;

    void begin(const VariableCatalogue &variables, int rows, const QString &title) override;
    void writeRow(const std::vector<StatCell> &cells) override;
    void finish() override;
    void commit() override;

    // What the formats hold, in bytes of UTF-8 (and characters where the
    // format counts them).
    struct Limits {
        int variableLabelBytes;
        int variableLabelChars; // -1: no limit of its own
        int valueLabelBytes;
        int fileLabelBytes;
        int fileLabelChars;
    };
    static Limits limits(Format format);

private:
    static ssize_t sink(const void *data, std::size_t size, void *self);
    void check(int error);
    void flush();

    Format m_format;
    AtomicFile m_file;
    readstat_writer_s *m_writer = nullptr;
    std::vector<readstat_variable_s *> m_variables;
    std::vector<char> m_buffer;
    std::exception_ptr m_failure; // what the file raised while ReadStat wrote into it
};

} // namespace tq::exchange
