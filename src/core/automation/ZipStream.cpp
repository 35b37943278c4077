/*
 * Writes a zip package to one file in a single forward pass, with no seeking back. Each part is
 * written as a local header followed by its bytes, while `m_offset` counts every byte written so
 * far and `m_entries` keeps each part's name, sizes, CRC and start. `commit()` must come last: it
 * appends the central directory built from `m_entries` and commits `m_file`. Sizes and offsets
 * that reach `m_zip64Limit` switch that header to the Zip64 form.
 */
#include "automation/ZipStream.h"

#include "common/Error.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace tq::automation {

namespace {

constexpr std::uint32_t kFull32 = 0xFFFFFFFFu;
// Every part is dated 1980-01-01 00:00, the first day a zip date can hold, so
// that the same workbook gives the same bytes whenever it is written.
constexpr std::uint16_t kDosTime = 0, kDosDate = (0 << 9) | (1 << 5) | 1;

// Zip numbers are little-endian, low byte first. put32 and put64 are built from two halves each,
// low half first.
void put16(std::string &out, std::uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void put32(std::string &out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xFFFF));
    put16(out, std::uint16_t(v >> 16));
}

void put64(std::string &out, std::uint64_t v)
{
    put32(out, std::uint32_t(v & kFull32));
    put32(out, std::uint32_t(v >> 32));
}

// Names that are not plain ASCII are marked as UTF-8.
std::uint16_t flagsFor(const std::string &name)
{
    for (unsigned char c : name) {
        // Any byte of 0x80 or more sets bit 11, the UTF-8 name flag. A name in plain ASCII gets no
        // flags.
        if (c >= 0x80)
            return 0x0800;
    }
    return 0;
}

} // namespace

ZipStream::ZipStream(QString path) : m_path(std::move(path)), m_file(m_path, QStringLiteral("工作簿"))
{
    const QFileInfo info(m_path);
    // Both checks come before opening `m_file`, so a bad path fails with a FileError that names
    // it, not a failure from the open.
    if (!info.absoluteDir().exists())
        fail(QStringLiteral("文件夹不存在"));
    if (info.isDir())
        fail(QStringLiteral("那是一个文件夹"));
    m_file.open();
}

void ZipStream::fail(const QString &why) const
{
    throw FileError(QStringLiteral("无法保存工作簿“%1”：%2").arg(QDir::toNativeSeparators(m_path), why));
}

void ZipStream::put(const std::string &bytes)
{
    m_file.write(bytes.data(), qint64(bytes.size()));
    m_offset += bytes.size();
}

void ZipStream::writeLocalHeader(const Entry &e)
{
    // A Zip64 local header stores 0xFFFFFFFF in both 32-bit size fields. It also adds a 20-byte
    // extra field: a 4-byte tag and length, then the 8-byte size and the 8-byte compressed size,
    // in that order.
    const bool zip64 = e.size >= m_zip64Limit || e.compressed >= m_zip64Limit;
    std::string h;
    // 30 is the fixed part of a local header, and 20 leaves room for the Zip64 extra.
    h.reserve(30 + e.name.size() + 20);
    put32(h, 0x04034b50);
    put16(h, zip64 ? 45 : 20);
    put16(h, flagsFor(e.name));
    put16(h, e.method);
    put16(h, kDosTime);
    put16(h, kDosDate);
    put32(h, e.crc);
    put32(h, zip64 ? kFull32 : std::uint32_t(e.compressed));
    put32(h, zip64 ? kFull32 : std::uint32_t(e.size));
    put16(h, std::uint16_t(e.name.size()));
    put16(h, zip64 ? 20 : 0);
    h += e.name;
    if (zip64) {
        put16(h, 0x0001);
        put16(h, 16);
        put64(h, e.size);
        put64(h, e.compressed);
    }
    put(h);
}

void ZipStream::add(const std::string &name, std::string_view data, int level)
{
    Entry e;
    e.name = name;
    e.offset = m_offset;
    e.size = data.size();
    // The CRC is taken over the uncompressed data, as zip requires, before any compression.
    e.crc = std::uint32_t(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.data()), data.size()));
    std::string body;
    // A level of zero or less stores the data unchanged as method 0.
    if (level <= 0) {
        e.method = 0;
        body.assign(data);
    } else {
        z_stream z{};
        // Negative window bits give raw deflate with no zlib header or trailer, which is the form
        // zip stores.
        if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error(QStringLiteral("无法初始化压缩"));
        // deflateBound gives the most the output can need, so one Z_FINISH call must end the
        // stream. Anything other than Z_STREAM_END means it did not.
        body.resize(deflateBound(&z, uLong(data.size())));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        z.avail_in = uInt(data.size());
        z.next_out = reinterpret_cast<Bytef *>(body.data());
        z.avail_out = uInt(body.size());
        const int rc = deflate(&z, Z_FINISH);
        body.resize(body.size() - z.avail_out);
        deflateEnd(&z);
        if (rc != Z_STREAM_END)
            throw Error(QStringLiteral("压缩数据时出错"));
    }
    e.compressed = body.size();
    writeLocalHeader(e);
    put(body);
    m_entries.push_back(std::move(e));
}

void ZipStream::addDeflated(const std::string &name, const Deflated &part,
                            const std::function<void(AtomicFile &)> &write)
{
    Entry e;
    e.name = name;
    e.offset = m_offset;
    e.crc = part.crc;
    e.size = part.size;
    e.compressed = part.compressed;
    writeLocalHeader(e);
    // The callback writes the compressed bytes straight into the file. It must write exactly
    // `part.compressed` bytes, or every later offset and the directory will point to the wrong
    // place.
    write(m_file);
    m_offset += part.compressed;
    m_entries.push_back(std::move(e));
}

void ZipStream::commit()
{
    const std::uint64_t directoryOffset = m_offset;
    std::string d;
    for (const Entry &e : m_entries) {
        const bool sizes64 = e.size >= m_zip64Limit || e.compressed >= m_zip64Limit;
        const bool offset64 = e.offset >= m_zip64Limit;
        const std::uint16_t version = sizes64 || offset64 ? 45 : 20;
        // Zip64 values follow the order size, compressed size, offset. If both apply, the extra
        // holds 24 bytes and its length field is 28.
        const std::uint16_t extra = (sizes64 ? 16 : 0) + (offset64 ? 8 : 0);
        put32(d, 0x02014b50);
        put16(d, version); // made by (MS-DOS attributes)
        put16(d, version);
        put16(d, flagsFor(e.name));
        put16(d, e.method);
        put16(d, kDosTime);
        put16(d, kDosDate);
        put32(d, e.crc);
        put32(d, sizes64 ? kFull32 : std::uint32_t(e.compressed));
        put32(d, sizes64 ? kFull32 : std::uint32_t(e.size));
        put16(d, std::uint16_t(e.name.size()));
        put16(d, extra ? extra + 4 : 0);
        put16(d, 0); // comment
        put16(d, 0); // disk
        put16(d, 0); // internal attributes
        put32(d, 0); // external attributes
        put32(d, offset64 ? kFull32 : std::uint32_t(e.offset));
        d += e.name;
        if (extra) {
            put16(d, 0x0001);
            put16(d, extra);
            if (sizes64) {
                put64(d, e.size);
                put64(d, e.compressed);
            }
            if (offset64)
                put64(d, e.offset);
        }
    }
    const std::uint64_t directorySize = d.size();
    const std::uint64_t count = m_entries.size();
    const bool zip64 = count >= 0xFFFF || directorySize >= m_zip64Limit || directoryOffset >= m_zip64Limit;
    if (zip64) {
        // The Zip64 end record starts right after the directory, and its locator points back to
        // it. The 44 is the record's length not counting its first 12 bytes.
        const std::uint64_t recordOffset = directoryOffset + directorySize;
        put32(d, 0x06064b50);
        put64(d, 44);
        put16(d, 45);
        put16(d, 45);
        put32(d, 0);
        put32(d, 0);
        put64(d, count);
        put64(d, count);
        put64(d, directorySize);
        put64(d, directoryOffset);
        put32(d, 0x07064b50);
        put32(d, 0);
        put64(d, recordOffset);
        put32(d, 1);
    }
    put32(d, 0x06054b50);
    put16(d, 0);
    put16(d, 0);
    // Counts of 0xFFFF or more are stored as 0xFFFF. A reader then takes the true count from the
    // Zip64 record written above.
    const std::uint16_t shortCount = count >= 0xFFFF ? 0xFFFF : std::uint16_t(count);
    put16(d, shortCount);
    put16(d, shortCount);
    put32(d, directorySize >= m_zip64Limit ? kFull32 : std::uint32_t(directorySize));
    put32(d, directoryOffset >= m_zip64Limit ? kFull32 : std::uint32_t(directoryOffset));
    put16(d, 0);
    put(d);
    // The file is committed only after the end record, so an exception thrown earlier never
    // reaches this step.
    m_file.commit();
}

} // namespace tq::automation
