#pragma once

#include "common/AtomicFile.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::automation {

// A zip archive written front to back into its file as its parts come, so
// that no part has to be held whole in memory: a part is either a few bytes
// in hand or deflated data whose sizes and checksum are known before it is
// written. The archive appears under its name at commit() (through
// AtomicFile); one that is not committed leaves the target untouched.
// Parts, sizes and offsets past 4 GiB carry their Zip64 records. Every
// failure raises FileError ("无法保存工作簿…" or AtomicFile's own words).
class ZipStream {
public:
    // What is known of a deflated part before its bytes are written.
    struct Deflated {
        std::uint32_t crc = 0;
        std::uint64_t size = 0;       // its bytes once inflated
        std::uint64_t compressed = 0; // the bytes `write` puts into the file
    };

    // Refuses a path whose folder is missing or that names a folder.
    explicit ZipStream(QString path);
    ZipStream(const ZipStream &) = delete;
    ZipStream &operator=(const ZipStream &) = delete;

    // Adds a part from bytes in hand, deflated at `level` (0 stores them).
    void add(const std::string &name, std::string_view data, int level = 6);
    // Adds a deflated part whose bytes `write` appends to the file.
    void addDeflated(const std::string &name, const Deflated &part, const std::function<void(AtomicFile &)> &write);
    // Writes the central directory and moves the archive to its name.
    void commit();

    // Sizes and offsets from this one on are written in Zip64 form (4 GiB
    // less one by default; tests lower it to see the Zip64 records read).
    void setZip64Limit(std::uint64_t limit) { m_zip64Limit = limit; }

    const QString &path() const { return m_path; }

private:
    struct Entry {
        std::string name;
        std::uint16_t method = 8;
        std::uint32_t crc = 0;
        std::uint64_t size = 0, compressed = 0, offset = 0;
    };
    void writeLocalHeader(const Entry &e);
    void put(const std::string &bytes);
    [[noreturn]] void fail(const QString &why) const;

    QString m_path;
    AtomicFile m_file;
    std::vector<Entry> m_entries;
    std::uint64_t m_offset = 0;
    std::uint64_t m_zip64Limit = 0xFFFFFFFFu;
};

} // namespace tq::automation
