/*
 * Streams a workbook into an xlsx package one sheet at a time, holding only the rows not yet
 * compressed. Cells are written as XML into a RawXml buffer; each full buffer goes to the Spool,
 * which deflates it, on the caller's thread or its own, into an unnamed scratch file beside the
 * workbook, while the text width of cells in the fitted columns is measured as they pass. When
 * addSheet or finish ends a sheet, endSheet deflates the sheet's head, which is only known then,
 * and its tail as separate streams. It puts them around the rows' bytes in the package with
 * combined sizes and CRC. Calls follow one order: addStyle before the first row, then beginRow
 * with rising row numbers, cells with rising columns, and finish once at the end, which writes the
 * workbook, styles, relationship and chart parts and commits the package.
 */
#include "automation/XlsxStreamWriter.h"

#include "automation/BarChartPart.h"
#include "automation/CellAddress.h"
#include "automation/CellMeasure.h"
#include "automation/StyleSheet.h"
#include "automation/XmlUtil.h"
#include "automation/ZipStream.h"
#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

namespace tq::automation {

namespace {

// Raw XML is compressed in pieces of this size.
constexpr std::size_t kRawChunk = 1 << 20;

// Head of the content-types part; finish appends one override per sheet and per chart part, then
// kContentTypesTail closes it.
const char kContentTypesHead[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)";
const char kWorksheetType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
// Closes the content-types part with the styles override, so it must come after every
// appendOverride call.
const char kContentTypesTail[] =
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

const char kRootRels[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                         R"(<Relationship Id="rId1" )"
                         R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
                         R"(Target="xl/workbook.xml"/></Relationships>)";

// Opening of a relationships part; callers append relationships and close it with
// "</Relationships>".
const char kRelsHead[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";

// Closes sheetData for every sheet; endSheet appends the drawing reference when the sheet has a
// chart, then "</worksheet>".
const char kSheetSuffix[] =
    R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)";

// `part` is given without its leading slash, which is added here; `part` and `type` go in without
// escaping, so they must not hold quotes or ampersands.
void appendOverride(std::string &out, const std::string &part, const char *type)
{
    out += R"(<Override PartName="/)";
    out += part;
    out += R"(" ContentType=")";
    out += type;
    out += R"("/>)";
}

// The id is written as "rId<id>", and `type` is the last segment of the relationship type, such as
// "worksheet" or "styles".
void appendRelationship(std::string &out, int id, const char *type, const std::string &target)
{
    out += R"(<Relationship Id="rId)";
    XmlUtil::appendInt(out, id);
    out += R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)";
    out += type;
    out += R"(" Target=")";
    out += target;
    out += R"("/>)";
}

// numbered("xl/worksheets/sheet", 2) gives "xl/worksheets/sheet2.xml"; a ".xml.rels" suffix names
// the relationships parts.
std::string numbered(const char *stem, std::size_t n, const char *suffix = ".xml")
{
    return stem + std::to_string(n) + suffix;
}

// Room for the head of a cell: "<c r="XFD1048576" s="2147483647"".
constexpr std::size_t kCellHead = 40;

// Copies a string literal without its terminating NUL and returns the end; the caller must have
// reserved the room.
template <std::size_t N> char *put(char *out, const char (&literal)[N])
{
    std::memcpy(out, literal, N - 1);
    return out + N - 1;
}

// The letters of a column (1 is A), written in place.
char *putColumnName(char *out, int column)
{
    // Letters are found last first and reversed: column 28 gives (27 % 26) = 'B', then column 27 /
    // 26 = 1 gives 'A', written as "AB". At most four letters are produced.
    char letters[4];
    int n = 0;
    while (column > 0 && n < 4) {
        letters[n++] = char('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    while (n > 0)
        *out++ = letters[--n];
    return out;
}

// Appends `text` as the content of an element (the escapes of
// XmlUtil::appendEscaped) and returns its width in digit widths as
// textUnits() counts it, in one pass over the characters.
double appendCellText(RawXml &out, const QString &text)
{
    const char16_t *s = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    // Seven bytes per UTF-16 unit bound every case: an escaped control character takes seven, a
    // BMP character at most three, and a surrogate pair's four bytes span two units.
    char *p = out.room(std::size_t(n) * 7); // "_x001F_" is the longest a character becomes
    // `best` holds the widest finished line and `line` the one in progress, so a multi-line text
    // measures as its widest line.
    double best = 0, line = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            // Printable ASCII other than the three markup characters is copied as it is, one byte
            // each.
            if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>') {
                *p++ = char(c);
            } else if (c == u'&') {
                p = put(p, "&amp;");
            } else if (c == u'<') {
                p = put(p, "&lt;");
            } else if (c == u'>') {
                p = put(p, "&gt;");
            } else if (c == u'\t' || c == u'\n' || c == u'\r') {
                *p++ = char(c);
            } else {
                // Other control characters become "_x00HH_" with two hex digits, e.g. 0x01 gives
                // "_x0001_".
                p = put(p, "_x00");
                *p++ = "0123456789ABCDEF"[c >> 4];
                *p++ = "0123456789ABCDEF"[c & 0xF];
                *p++ = '_';
            }
            // Only a newline starts a new line; a tab, a carriage return or an escaped character
            // counts one unit, as it is shown.
            if (c == u'\n') {
                best = std::max(best, line);
                line = 0;
            } else {
                line += 1;
            }
            continue;
        }
        // U+0080 to U+07FF take two UTF-8 bytes; isWide decides whether the character counts two
        // units or one.
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
            line += isWide(c) ? 2 : 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
            line += isWide(u) ? 2 : 1;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            line += 1; // not representable in XML: dropped, but measured as shown
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
            line += isWide(c) ? 2 : 1;
        }
    }
    // Commits the bytes written into the room reserved above.
    out.setEnd(p);
    // The last line may be the widest: "ab\ncde" gives max(2, 3) = 3.
    return std::max(best, line);
}

} // namespace

namespace {

// A piece of XML deflated whole, ending as `flush` says.
struct Deflated {
    // What a zip entry needs of a piece: its deflated bytes, the CRC-32 of the raw input and the
    // raw length.
    std::string bytes;
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t rawSize = 0;
};

// Compresses in one deflate call at level 6 as raw deflate (negative window bits, no zlib header),
// the form a zip entry stores.
Deflated deflateWhole(const std::string &raw, int flush)
{
    Deflated d;
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Error(QStringLiteral("无法初始化压缩"));
    // A few bytes beyond deflateBound, so that one call's output, flush included, fits the buffer.
    d.bytes.resize(deflateBound(&z, uLong(raw.size())) + 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.data()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(d.bytes.data());
    z.avail_out = uInt(d.bytes.size());
    const int rc = deflate(&z, flush);
    d.bytes.resize(d.bytes.size() - z.avail_out);
    deflateEnd(&z);
    // Input left unconsumed means the single call did not finish, which counts as failure like a
    // stream error.
    if (rc == Z_STREAM_ERROR || z.avail_in != 0)
        throw Error(QStringLiteral("压缩数据时出错"));
    d.crc = crc32_z(d.crc, reinterpret_cast<const Bytef *>(raw.data()), raw.size());
    d.rawSize = raw.size();
    return d;
}

} // namespace

// room() makes sure there is capacity without moving the end; the size is advanced here after the
// copy.
RawXml &RawXml::operator+=(std::string_view bytes)
{
    char *p = room(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    m_size += bytes.size();
    return *this;
}

// Capacity at least doubles, so appends cost amortised constant time; only the m_size bytes
// written are copied, and pointers from an earlier room() no longer hold.
void RawXml::grow(std::size_t atLeast)
{
    const std::size_t capacity = std::max(atLeast, m_capacity * 2);
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size)
        std::memcpy(bigger.get(), m_data.get(), m_size);
    m_data = std::move(bigger);
    m_capacity = capacity;
}

// The rows of the sheet in hand, deflated as one raw stream into a scratch
// file beside the workbook, which has no name (nothing is left behind if the
// program dies). The stream ends with a sync flush, so that the sheet's head,
// known only after its last row, can be put in front of it in the package.
// The rows are deflated by ISA-L at its first level: four times zlib's fastest
// level on this XML, and a little smaller.
//
// With a compressor thread the XML of the next rows is built while the last
// ones are deflated; the thread takes the pieces in the order given and with
// the same flushes, so the bytes are the same as without it. At most two
// pieces wait, which keeps the memory flat.
struct XlsxStreamWriter::Spool {
    QString path; // the workbook's, for messages
    // Descriptor of the scratch file, -1 until the constructor opens it.
    int fd = -1;
    // One ISA-L stream spans all pieces of a sheet, so the rows compress as a single deflate
    // stream.
    isal_zstream z{};
    std::vector<std::uint8_t> levelBuffer = std::vector<std::uint8_t>(ISAL_DEF_LVL1_DEFAULT);
    // Same CRC-32 as zlib's crc32, which lets endSheet join it to the head and tail CRCs with
    // crc32_combine.
    std::uint32_t crc = 0;
    // compressedSize counts only bytes already written to the file, which is why the final piece
    // writes out everything.
    std::uint64_t rawSize = 0, compressedSize = 0;
    std::string out; // deflated bytes not yet written

    // When `threaded`, the queue, spare, busy, stopping and failure fields are read and changed
    // only under `mutex`.
    bool threaded = false;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<RawXml, bool>> queue; // pieces and whether each ends the sheet
    std::vector<RawXml> spare;                 // emptied pieces, to be filled again
    // `busy` is true while the worker deflates a piece outside the lock; drain waits for it as
    // well as for an empty queue.
    bool busy = false, stopping = false;
    // First exception from the worker; later pieces are dropped unread, and push or drain rethrows
    // it on the caller's thread.
    std::exception_ptr failure;

    Spool(QString workbook, bool background) : path(std::move(workbook)), threaded(background)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        // The unnamed file is made in the workbook's own folder, so it lives on the same file
        // system as the package.
        fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            // File systems without unnamed files: a named one, removed at once.
            QByteArray name = folder + "/.tallowmere-XXXXXX.rows";
            // The suffix length 5 keeps ".rows" out of the six characters mkostemps replaces; the
            // name is unlinked at once, so only the descriptor refers to it.
            fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
            if (fd < 0)
                fail(errno);
            ::unlink(name.constData());
        }
        // The deflate stream is set up before the worker starts, so the worker never sees a
        // half-made stream.
        startStream();
        // With this reserve, `out` grows to kOutChunk plus one 64 KiB step without reallocating.
        out.reserve(kOutChunk + (1 << 16));
        if (threaded)
            worker = std::thread([this] { run(); });
    }
    ~Spool()
    {
        // Stopping is set under the lock; run returns only once the queue is empty, so pieces
        // already queued are still compressed before the join.
        if (worker.joinable()) {
            {
                std::lock_guard lock(mutex);
                stopping = true;
            }
            changed.notify_all();
            worker.join();
        }
        if (fd >= 0)
            ::close(fd);
    }

    static constexpr std::size_t kOutChunk = 1 << 20;

    [[noreturn]] void fail(int err) const
    {
        throw FileError(QStringLiteral("无法保存工作簿“%1”：%2")
                            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(err))));
    }

    // Called again by restart for each sheet; IGZIP_DEFLATE gives a raw deflate stream without a
    // gzip or zlib header.
    void startStream()
    {
        isal_deflate_init(&z);
        z.level = 1;
        z.level_buf = levelBuffer.data();
        z.level_buf_size = std::uint32_t(levelBuffer.size());
        z.gzip_flag = IGZIP_DEFLATE;
    }

    void writeOut()
    {
        const char *p = out.data();
        std::size_t left = out.size();
        // ::write may write fewer bytes than asked or be interrupted; the loop resumes until every
        // byte is out.
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno);
            }
            p += n;
            left -= std::size_t(n);
        }
        compressedSize += out.size();
        out.clear();
    }

    void deflatePiece(const RawXml &raw, bool final)
    {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(raw.data());
        // CRC and raw size cover the piece before compression, so they hold every byte handed
        // over, whatever the compressor emits later.
        crc = crc32_gzip_refl(crc, bytes, raw.size());
        rawSize += raw.size();
        z.next_in = const_cast<std::uint8_t *>(bytes);
        z.avail_in = std::uint32_t(raw.size());
        // Middle pieces use NO_FLUSH, so the stream runs across piece boundaries; the last ends
        // with SYNC_FLUSH on a byte boundary without closing the stream, so the tail's stream can
        // follow.
        z.flush = final ? SYNC_FLUSH : NO_FLUSH;
        // Output comes in 64 KiB steps; a step that filled its whole room may leave output
        // pending, so the loop goes on while that happens or input remains.
        do {
            const std::size_t had = out.size();
            out.resize(had + (1 << 16));
            z.next_out = reinterpret_cast<std::uint8_t *>(out.data() + had);
            z.avail_out = 1 << 16;
            if (isal_deflate(&z) != COMP_OK)
                throw Error(QStringLiteral("压缩数据时出错"));
            out.resize(out.size() - z.avail_out);
            if (out.size() >= kOutChunk)
                writeOut();
        } while (z.avail_out == 0 || z.avail_in > 0);
        // Everything left is written on the final piece, so compressedSize is complete when
        // endSheet reads it.
        if (final)
            writeOut();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // Wakes for work or for stopping; an empty queue then means stopping, and the thread
            // ends.
            changed.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            auto [piece, final] = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // The lock is released while deflating, so push can queue the next piece in the
            // meantime.
            lock.unlock();
            std::exception_ptr error;
            try {
                if (!failure)
                    deflatePiece(piece, final);
            } catch (...) {
                error = std::current_exception();
            }
            // The emptied piece keeps its capacity and goes to `spare` for push to fill again.
            piece.clear();
            lock.lock();
            if (error && !failure)
                failure = error;
            spare.push_back(std::move(piece));
            busy = false;
            // Wakes both push, waiting for room in the queue, and drain, waiting for the queue to
            // empty.
            changed.notify_all();
        }
    }

    // Hands `raw` over and gives it back empty (a spare buffer, when the
    // compressor runs on its own thread).
    void push(RawXml &raw, bool final)
    {
        if (!threaded) {
            deflatePiece(raw, final);
            raw.clear();
            return;
        }
        std::unique_lock lock(mutex);
        // Blocks while two pieces wait; together with the one being deflated and the one being
        // filled, at most four buffers exist.
        changed.wait(lock, [&] { return queue.size() < 2 || failure; });
        if (failure)
            std::rethrow_exception(failure);
        // One worker taking from a FIFO queue keeps the pieces in the order they were pushed.
        queue.emplace_back(std::move(raw), final);
        raw = RawXml();
        if (!spare.empty()) {
            raw = std::move(spare.back());
            spare.pop_back();
        } else {
            raw.reserve(kRawChunk + 4096);
        }
        changed.notify_all();
    }

    // Waits for the compressor: everything handed over is in the file.
    void drain()
    {
        if (!threaded)
            return;
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return (queue.empty() && !busy) || failure; });
        if (failure)
            std::rethrow_exception(failure);
    }

    // Appends the rows' deflated bytes to `file`.
    void copyTo(AtomicFile &file)
    {
        // Writes left the offset at the end, so the file is rewound before it is read.
        if (::lseek(fd, 0, SEEK_SET) != 0)
            fail(errno);
        QFile rows;
        // The QFile borrows the descriptor without owning it; the Spool still closes it in its
        // destructor.
        if (!rows.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            fail(EBADF);
        file.copyFrom(rows);
    }

    // Empties the file for the next sheet's rows.
    void restart()
    {
        // Truncating reuses the same unnamed file for the next sheet; the stream and counters
        // start over to match.
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
            fail(errno);
        startStream();
        crc = 0;
        rawSize = compressedSize = 0;
    }
};

// A sheet whose rows are all in the package: what the workbook's own parts
// need of it.
struct XlsxStreamWriter::DoneSheet {
    // The name goes into the workbook part; the chart, when any, is turned into drawing and chart
    // parts by finish.
    QString name;
    std::unique_ptr<BarChart> chart;
};

XlsxStreamWriter::XlsxStreamWriter(QString path, Compressor compressor)
    : m_path(std::move(path)), m_styleSheet(std::make_unique<StyleSheet>()), m_compressor(compressor)
{
    // Entry 0 is the default style, so style 0 is valid without any addStyle call.
    m_styles.emplace_back();
    // The 4 KiB beyond kRawChunk leaves room for the row that crosses the flush threshold.
    m_raw.reserve(kRawChunk + 4096);
}

XlsxStreamWriter::~XlsxStreamWriter() = default;

void XlsxStreamWriter::addSheet(const QString &name)
{
    if (m_finished)
        throw Error(QStringLiteral("工作簿已经写完"));
    checkSheetName(name);
    const auto taken = [&](const QString &other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    // Names compare without case, so "Data" is refused when "DATA" exists, whether current or
    // already written.
    if (taken(m_sheetName) ||
        std::any_of(m_done.begin(), m_done.end(), [&](const DoneSheet &d) { return taken(d.name); }))
        throw Error(QStringLiteral("工作簿中已经有名为“%1”的工作表").arg(name));
    // The sheet in hand is ended and written before the new name takes over for the rows that
    // follow.
    endSheet();
    m_sheetName = name;
}

void XlsxStreamWriter::addChart(const BarChart &chart)
{
    if (m_finished)
        throw Error(QStringLiteral("工作簿已经写完"));
    // The chart is copied and belongs to the sheet in hand; a second call replaces the first, and
    // endSheet moves it into DoneSheet.
    m_chart = std::make_unique<BarChart>(chart);
}

void XlsxStreamWriter::open()
{
    // Opened lazily on the first flush; later calls return at once.
    if (m_zip)
        return;
    m_zip = std::make_unique<ZipStream>(m_path);
    m_spool = std::make_unique<Spool>(m_path, m_compressor == Compressor::OwnThread);
}

void XlsxStreamWriter::endSheet()
{
    endRow();
    // The remaining rows are handed over with the sync flush, and drain waits until they are in
    // the scratch file, so the Spool's CRC and sizes are final.
    flushRaw(true);
    m_spool->drain();

    // The sheet's head (with the fitted widths) and tail are streams of their
    // own; the rows' stream ended on a byte boundary, so the three read as one.
    const Deflated head = deflateWhole(sheetPrefix(m_done.empty()), Z_SYNC_FLUSH);
    std::string suffix = kSheetSuffix;
    if (m_chart)
        suffix += R"(<drawing r:id="rId1"/>)";
    suffix += "</worksheet>";
    const Deflated tail = deflateWhole(suffix, Z_FINISH);
    Spool &rows = *m_spool;
    ZipStream::Deflated part;
    // The entry's sizes are the sums of the three streams; crc32_combine joins two CRCs given the
    // second one's length.
    part.size = head.rawSize + rows.rawSize + tail.rawSize;
    part.compressed = head.bytes.size() + rows.compressedSize + tail.bytes.size();
    const uLong crc = crc32_combine(head.crc, rows.crc, z_off_t(rows.rawSize));
    part.crc = std::uint32_t(crc32_combine(crc, tail.crc, z_off_t(tail.rawSize)));
    // Sheet parts are numbered by their position, one more than the count of sheets already
    // written.
    m_zip->addDeflated(numbered("xl/worksheets/sheet", m_done.size() + 1), part, [&](AtomicFile &file) {
        file.write(head.bytes.data(), qint64(head.bytes.size()));
        rows.copyTo(file);
        file.write(tail.bytes.data(), qint64(tail.bytes.size()));
    });
    // The scratch file is emptied only after its bytes have been copied into the package.
    rows.restart();

    DoneSheet done;
    done.name = m_sheetName;
    done.chart = std::move(m_chart);
    m_done.push_back(std::move(done));
    // Per-sheet state starts over: no measured widths, a fit range with first above last that
    // matches no column, the cap back at 255, and no rows.
    m_widest.clear();
    m_fitFirst = 0;
    m_fitLast = -1;
    m_fitWidest = 255;
    m_row = 0;
    m_nextColumn = 1;
    m_lastColumn = 0;
}

int XlsxStreamWriter::addStyle(const CellFormat &format)
{
    // New formats are refused once any row has begun.
    if (m_started)
        throw Error(QStringLiteral("工作表已经开始写入，不能再增加格式"));
    // Each format is derived from style 0, and m_styles is indexed by the style number the
    // stylesheet returns.
    const int xf = m_styleSheet->derive(0, format);
    if (std::size_t(xf) >= m_styles.size())
        m_styles.resize(std::size_t(xf) + 1);
    StyleInfo &info = m_styles[std::size_t(xf)];
    info = StyleInfo();
    info.numberFormat = m_styleSheet->numberFormat(xf);
    // Width scale relative to the default font, bold about 8% wider: a 14-point bold style over an
    // 11-point default gives 14/11*1.08 ≈ 1.37.
    info.scale = m_styleSheet->fontSize(xf) / m_styleSheet->defaultFontSize() * (m_styleSheet->isBold(xf) ? 1.08 : 1);
    // Only the first section, the one for positive numbers, is inspected.
    const QString first = info.numberFormat.section(u';', 0, 0);
    info.plain = info.numberFormat == QLatin1String("General") || info.numberFormat == QLatin1String("@");
    info.date = first.contains(QLatin1String("yy")) || first.contains(QLatin1String("dd"));
    info.thousands = first.contains(QLatin1String("#,##"));
    // Decimals count the "0" and "#" after the dot: "#,##0.00" gives 2, with thousands set.
    if (const qsizetype dot = first.indexOf(u'.'); dot >= 0) {
        for (qsizetype k = dot + 1; k < first.size() && (first[k] == u'0' || first[k] == u'#'); ++k)
            ++info.decimals;
    }
    // Characters the format itself shows: U+FFE5 counts 2 units and a "_ " padding counts 1.
    info.extra = (first.contains(QChar(0xFFE5)) ? 2 : 0) + (first.contains(QLatin1String("_ ")) ? 1 : 0);
    return xf;
}

void XlsxStreamWriter::checkSheetName(const QString &name)
{
    // A name of only blanks counts as empty.
    if (name.trimmed().isEmpty())
        throw Error(QStringLiteral("工作表名称不能为空"));
    if (name.size() > 31)
        throw Error(QStringLiteral("工作表名称“%1”超过 31 个字符").arg(name));
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20)
            throw Error(QStringLiteral("工作表名称“%1”含有不允许的字符 %2").arg(name, QString(c)));
    }
    // Names may not begin or end with an apostrophe.
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        throw Error(QStringLiteral("工作表名称“%1”不能以单引号开头或结尾").arg(name));
}

// Makes a valid name from any title: "Q1/Q2 [draft]" becomes "Q1_Q2 _draft_". Uniqueness is not
// checked here.
QString XlsxStreamWriter::sheetNameFor(const QString &title)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    QString name;
    for (QChar c : title)
        name += forbidden.contains(c) || c.unicode() < 0x20 ? QChar(u'_') : c;
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    // Cuts to 31 UTF-16 units and drops a high surrogate left at the end, so no pair is split.
    if (name.size() > 31) {
        name.truncate(31);
        if (name.back().isHighSurrogate())
            name.chop(1);
    }
    while (name.endsWith(u'\''))
        name.chop(1);
    // A title with nothing usable left gives "Sheet1".
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

void XlsxStreamWriter::setSheetName(const QString &name)
{
    checkSheetName(name);
    m_sheetName = name;
}

void XlsxStreamWriter::fitColumns(int first, int last, double widest)
{
    // Measuring applies to columns first..last of the sheet in hand, and the fitted width is
    // capped at `widest`, kept within 1 to 255.
    m_fitFirst = std::max(1, first);
    m_fitLast = std::min(last, CellAddress::kMaxColumn);
    m_fitWidest = std::clamp(widest, 1.0, 255.0);
}

void XlsxStreamWriter::beginRow(int row)
{
    if (m_finished)
        throw Error(QStringLiteral("工作簿已经写完"));
    if (m_inRow)
        endRow();
    // Rows must rise strictly and stay within the sheet's last row; setting m_started then stops
    // addStyle.
    if (row <= m_row || row > CellAddress::kMaxRow)
        throw Error(QStringLiteral("行号 %1 不能在第 %2 行之后写入").arg(row).arg(m_row));
    m_started = true;
    m_inRow = true;
    m_row = row;
    m_nextColumn = 1;
    // 24 bytes hold `<row r="`, the largest row number and `">`.
    char *p = put(m_raw.room(24), "<row r=\"");
    p = std::to_chars(p, p + 12, row).ptr;
    m_raw.setEnd(put(p, "\">"));
}

void XlsxStreamWriter::endRow()
{
    if (!m_inRow)
        return;
    m_raw += "</row>";
    m_inRow = false;
    // Pieces are flushed only after a whole row, so a buffer can pass kRawChunk by at most one
    // row.
    if (m_raw.size() >= kRawChunk)
        flushRaw(false);
}

char *XlsxStreamWriter::beginCell(char *out, int column, int style)
{
    // The caller has reserved room in m_raw; the cell head is written there and the end returned
    // for the caller to finish and commit.
    if (!m_inRow)
        throw Error(QStringLiteral("单元格必须写在一行之内"));
    if (column < m_nextColumn || column > CellAddress::kMaxColumn)
        throw Error(QStringLiteral("第 %1 行的第 %2 列不能在此写入").arg(m_row).arg(column));
    if (style < 0 || std::size_t(style) >= m_styles.size())
        throw Error(QStringLiteral("没有第 %1 号单元格格式").arg(style));
    out = put(out, "<c");
    // A cell that follows its neighbour needs no address.
    if (column != m_nextColumn) {
        out = put(out, " r=\"");
        out = putColumnName(out, column);
        out = std::to_chars(out, out + 12, m_row).ptr;
        *out++ = '"';
    }
    // Style 0 is the default and is left out.
    if (style) {
        out = put(out, " s=\"");
        out = std::to_chars(out, out + 12, style).ptr;
        *out++ = '"';
    }
    m_nextColumn = column + 1;
    m_lastColumn = std::max(m_lastColumn, column);
    return out;
}

void XlsxStreamWriter::addNumber(int column, double value, int style)
{
    if (!std::isfinite(value))
        throw Error(QStringLiteral("第 %1 行第 %2 列的数值无效").arg(m_row).arg(column));
    // Whole values below 1e15 go through addInteger, so 3.0 is written "3" and measured as an
    // integer.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return addInteger(column, qint64(value), style);
    char *p = put(beginCell(room(kCellHead + 48), column, style), "><v>");
    char *const digits = p;
    // to_chars gives the shortest form that reads back as the same double.
    p = std::to_chars(p, p + 32, value).ptr;
    const int shortest = int(p - digits);
    written(put(p, "</v></c>"));
    if (column < m_fitFirst || column > m_fitLast)
        return;
    const StyleInfo &info = m_styles[std::size_t(style)];
    // A date is measured at 10 units; a plain format at the length of the digits written.
    if (info.date) {
        measure(column, 10, style);
    } else if (info.plain) {
        measure(column, shortest, style);
    } else {
        // What the format shows: the digits rounded to its decimals, with
        // separators, sign and the format's own characters.
        char shown[400];
        const int n = std::snprintf(shown, sizeof shown, "%.*f", std::min(info.decimals, 30), std::fabs(value));
        const char *dot = static_cast<const char *>(std::memchr(shown, '.', std::size_t(std::max(n, 0))));
        const int whole = dot ? int(dot - shown) : n;
        // E.g. 1234567.891 in "#,##0.00": "1234567.89" is 10 characters, 7 whole digits add
        // (7-1)/3 = 2 separators, giving 12 units plus the format's extra.
        measure(column, n + (info.thousands ? (whole - 1) / 3 : 0) + (value < 0 ? 1 : 0) + info.extra, style);
    }
}

void XlsxStreamWriter::addInteger(int column, qint64 value, int style)
{
    char *p = put(beginCell(room(kCellHead + 40), column, style), "><v>");
    char *const digits = p;
    p = std::to_chars(p, p + 24, value).ptr;
    // `shown` counts the sign, so separators are computed from the digits alone.
    const int shown = int(p - digits); // with the sign
    written(put(p, "</v></c>"));
    if (column < m_fitFirst || column > m_fitLast)
        return;
    const StyleInfo &info = m_styles[std::size_t(style)];
    if (info.date) {
        measure(column, 10, style);
        return;
    }
    // What the format shows: digits, separators, decimals, sign and the
    // format's own characters.
    int units = shown;
    if (!info.plain) {
        if (info.thousands)
            units += (shown - (value < 0 ? 1 : 0) - 1) / 3;
        if (info.decimals)
            units += info.decimals + 1;
        units += info.extra;
    }
    measure(column, units, style);
}

void XlsxStreamWriter::addText(int column, const QString &text, int style)
{
    if (text.isEmpty())
        return; // an empty text is an empty cell
    char *p = beginCell(room(kCellHead + 64), column, style);
    // Leading or trailing whitespace needs xml:space="preserve", or readers may drop it.
    const bool keepBlanks = text.front().isSpace() || text.back().isSpace();
    // Texts are written inline, so the package needs no shared-strings part.
    written(keepBlanks ? put(p, " t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                       : put(p, " t=\"inlineStr\"><is><t>"));
    // The cell head is committed before this call, which reserves its own room after it.
    const double units = appendCellText(m_raw, text);
    m_raw += "</t></is></c>";
    if (column >= m_fitFirst && column <= m_fitLast)
        measure(column, units, style);
}

void XlsxStreamWriter::flushRaw(bool final)
{
    // Opens the package and spool on first use; push takes the buffer and hands back an empty one.
    open();
    m_spool->push(m_raw, final);
}

std::string XlsxStreamWriter::sheetPrefix(bool first) const
{
    std::string s = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";
    s += "<dimension ref=\"A1";
    // An empty sheet's dimension is "A1"; otherwise e.g. last column 3 and row 120 give "A1:C120".
    if (m_row > 0 && m_lastColumn > 0) {
        s += ':';
        s += CellAddress::columnName(m_lastColumn).toLatin1().constData();
        XmlUtil::appendInt(s, m_row);
    }
    s += first ? R"("/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
               : R"("/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)";
    s += R"(<sheetFormatPr defaultRowHeight="13.5"/>)";
    std::string cols;
    for (std::size_t i = 0; i < m_widest.size(); ++i) {
        // Negative entries mark columns that received no measured entry; they keep their default
        // width.
        if (m_widest[i] < 0)
            continue;
        // One digit of margin on either side, as the spreadsheet programs leave.
        const double width = std::min(m_fitWidest, std::ceil((m_widest[i] + 1.5) * 4) / 4);
        cols += "<col min=\"";
        XmlUtil::appendInt(cols, static_cast<long long>(i) + 1);
        cols += "\" max=\"";
        XmlUtil::appendInt(cols, static_cast<long long>(i) + 1);
        cols += "\" width=\"";
        XmlUtil::appendDouble(cols, width);
        cols += "\" bestFit=\"1\" customWidth=\"1\"/>";
    }
    if (!cols.empty())
        s += "<cols>" + cols + "</cols>";
    s += "<sheetData>";
    return s;
}

std::string XlsxStreamWriter::workbookXml() const
{
    std::string s = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    R"(<bookViews><workbookView activeTab="0"/></bookViews><sheets>)";
    // sheetId and r:id both follow position, matching the rId1..rIdN that finish gives the
    // worksheet relationships.
    for (std::size_t i = 0; i < m_done.size(); ++i) {
        s += R"(<sheet name=")";
        XmlUtil::appendEscaped(s, m_done[i].name, true);
        s += R"(" sheetId=")";
        XmlUtil::appendInt(s, static_cast<long long>(i + 1));
        s += R"(" r:id="rId)";
        XmlUtil::appendInt(s, static_cast<long long>(i + 1));
        s += R"("/>)";
    }
    s += R"(</sheets></workbook>)";
    return s;
}

void XlsxStreamWriter::finish()
{
    if (m_finished)
        throw Error(QStringLiteral("工作簿已经写完"));
    // The last sheet is written first; m_finished then makes every later writing call throw.
    endSheet();
    m_finished = true;

    std::string contentTypes = kContentTypesHead;
    std::string workbookRels = kRelsHead;
    for (std::size_t i = 0; i < m_done.size(); ++i) {
        appendOverride(contentTypes, numbered("xl/worksheets/sheet", i + 1), kWorksheetType);
        appendRelationship(workbookRels, int(i + 1), "worksheet", numbered("worksheets/sheet", i + 1));
    }
    // Styles take the id after the last sheet, so sheet ids stay 1..N as workbookXml expects.
    appendRelationship(workbookRels, int(m_done.size() + 1), "styles", "styles.xml");
    workbookRels += "</Relationships>";

    // The charts' parts: a drawing for each sheet that has a chart, anchoring
    // the chart to its cells.
    struct ChartParts {
        std::string sheetRels, drawing, drawingRels, chart;
        std::size_t sheet = 0, number = 0;
    };
    std::vector<ChartParts> charts;
    for (std::size_t i = 0; i < m_done.size(); ++i) {
        const BarChart *chart = m_done[i].chart.get();
        if (!chart)
            continue;
        ChartParts c;
        c.sheet = i + 1;
        // Charts are numbered in the order of the sheets that have one; each sheet's rels uses
        // rId1, the id endSheet wrote into its drawing element.
        c.number = charts.size() + 1;
        c.sheetRels = kRelsHead;
        appendRelationship(c.sheetRels, 1, "drawing", numbered("../drawings/drawing", c.number));
        c.sheetRels += "</Relationships>";
        c.drawing = BarChartPart::drawingXml(*chart, QStringLiteral("rId1"), int(c.number));
        c.drawingRels = BarChartPart::drawingRelsXml(QStringLiteral("rId1"),
                                                     QString::fromStdString(numbered("../charts/chart", c.number)));
        c.chart = BarChartPart::chartXml(*chart);
        appendOverride(contentTypes, numbered("xl/drawings/drawing", c.number), BarChartPart::drawingContentType);
        appendOverride(contentTypes, numbered("xl/charts/chart", c.number), BarChartPart::chartContentType);
        charts.push_back(std::move(c));
    }
    // The tail goes on only after every sheet and chart override has been added.
    contentTypes += kContentTypesTail;

    const std::string rootRels = kRootRels, workbook = workbookXml(), styles = m_styleSheet->toXml();
    m_zip->add("[Content_Types].xml", contentTypes);
    m_zip->add("_rels/.rels", rootRels);
    m_zip->add("xl/workbook.xml", workbook);
    m_zip->add("xl/_rels/workbook.xml.rels", workbookRels);
    m_zip->add("xl/styles.xml", styles);
    for (const ChartParts &c : charts) {
        m_zip->add(numbered("xl/worksheets/_rels/sheet", c.sheet, ".xml.rels"), c.sheetRels);
        m_zip->add(numbered("xl/drawings/drawing", c.number), c.drawing);
        m_zip->add(numbered("xl/drawings/_rels/drawing", c.number, ".xml.rels"), c.drawingRels);
        m_zip->add(numbered("xl/charts/chart", c.number), c.chart);
    }
    // Destroying the spool stops its worker and closes the scratch file before the package is
    // committed.
    m_spool.reset();
    m_zip->commit();
}

} // namespace tq::automation
