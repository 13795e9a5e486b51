// The bug report: the in-memory log plus the application status, gzip-compressed and
// handed to the save route.
#include "core/log/LogSaveRoute.h"
#include "core/log/Logs.h"

#include <QUrl>

#include <zlib.h>

#include <algorithm>

namespace veltra {

namespace {

// A gzip container (RFC 1952) around the deflated text; false when zlib fails.
bool gzipCompress(std::string_view text, QByteArray& out) {
    // The window-bits value of 15 plus 16 makes zlib write a gzip header and trailer instead of a
    // zlib one; 8 is the memory level. The stream is ended on every path after a successful init.
    z_stream stream{};
    constexpr int kGzipWindowBits = 15 + 16;
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.clear();
    // Room for about a quarter of the input plus the header, so most outputs need no regrowth.
    out.reserve(static_cast<qsizetype>(text.size() / 4 + 64));
    const char* in = text.data();
    std::size_t inLeft = text.size();
    char chunk[64 * 1024];
    int mode = Z_NO_FLUSH;
    int status = Z_OK;
    do {
        // avail_in is a uInt, so the input is fed in pieces of at most 2^30 bytes. Empty text
        // still runs one round: take is 0 and mode becomes Z_FINISH, giving a gzip file with only
        // header and trailer.
        const auto take = static_cast<uInt>(std::min<std::size_t>(inLeft, 1u << 30));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        stream.avail_in = take;
        in += take;
        inLeft -= take;
        // Only the last piece asks for Z_FINISH; earlier pieces may leave output pending inside
        // zlib.
        mode = inLeft == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            status = deflate(&stream, mode);
            if (status == Z_STREAM_ERROR) break;
            out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (mode != Z_FINISH && status != Z_STREAM_ERROR);
    deflateEnd(&stream);
    // Success only when deflate reported the end of the stream. Any other last status returns
    // false and the caller saves the text uncompressed.
    return status == Z_STREAM_END;
}

}  // namespace

std::string Logs::downloadFileName(bool gzipped) const {
    // A missing provider or an empty name both give "unknown"; spaces become underscores.
    std::string user = m_userNameProvider ? m_userNameProvider() : std::string();
    if (user.empty()) user = "unknown";
    std::replace(user.begin(), user.end(), ' ', '_');
    std::string time = isoUtcTime(clock().nowMs());
    // The ISO time loses its colons and dot, for example "2026-12-15T02:44:15.123Z" becomes
    // "2026-12-15T02-44-15-123Z".
    std::replace(time.begin(), time.end(), ':', '-');
    std::replace(time.begin(), time.end(), '.', '-');

    std::string name = "Veltra_Control-" + user + '-' + time + '-' + m_config.logKey;
    // The ".gz" suffix is added only when compression succeeded, so a plain-text fallback is not
    // named as gzip.
    if (gzipped) name += ".gz";
    // Encoded like a URI component, which also keeps path separators out of the name.
    return QUrl::toPercentEncoding(QString::fromStdString(name), "!'()*").toStdString();
}

PCancelable<std::string> Logs::downloadLogFiles(std::shared_ptr<LogSaveRoute> route) {
    // A null argument falls back to the route set with setSaveRoute.
    if (!route) route = m_saveRoute;
    // Boot entries are queued and then flushed, so m_lines holds every line before it is read
    // below.
    releaseBootLogs();
    flush();

    json::value status;
    try {
        // A throwing status provider still yields a status line; the error takes the place of the
        // status.
        status = m_statusProvider ? m_statusProvider() : json::object{};
    } catch (...) {
        status = json::object{{"error", errorToJSON(std::current_exception())}};
    }
    const LogEntry statusEntry =
        makeEntry("app:status", json::value(toJsonText(status)), LogLvl::INFO, {}, LogValueCut::Whole);

    std::string content;
    std::size_t total = 0;
    for (const auto& line : m_lines) total += line.text.size() + 1;
    const std::string statusLine = logEntryLine(statusEntry, m_processStartMs);
    content.reserve(total + statusLine.size());
    for (const auto& line : m_lines) {
        content += line.text;
        content += '\n';
    }
    // Every log line ends with a newline and the status line comes last without one.
    content += statusLine;

    QByteArray bytes;
    const bool gzipped = gzipCompress(content, bytes);
    if (!gzipped) {
        log("logs:download:blob:error", json::object{{"message", "gzip compression failed; saving plain text"}},
            LogLvl::ERROR);
        bytes = QByteArray(content.data(), static_cast<qsizetype>(content.size()));
    }
    const QString name = QString::fromStdString(downloadFileName(gzipped));

    if (!route) {
        log("logs:download:blob:error", json::object{{"message", "No save route for log files"}}, LogLvl::ERROR);
        // Without a route, or when save throws, the caller still receives the plain text at once.
        return PCancelable<std::string>::resolved(std::move(content));
    }
    PCancelable<void> saved;
    try {
        saved = route->save(name, bytes);
    } catch (...) {
        log("logs:download:blob:error", errorToJSON(std::current_exception()), LogLvl::ERROR);
        return PCancelable<std::string>::resolved(std::move(content));
    }

    PCancelable<std::string> out;
    // m_alive expires when this Logs is destroyed. The callback logs the outcome only while it
    // lives, so it never touches a destroyed logger.
    std::weak_ptr<int> alive = m_alive;
    const auto size = bytes.size();
    saved.onSettled([this, alive, out, content = std::move(content), name, size](const PCancelable<void>& result) {
        if (!alive.expired()) {
            if (result.isResolved())
                log("logs:download:blob:write", json::object{{"name", name.toStdString()}, {"size", size}},
                    LogLvl::TRACE, Log::kDimStyle);
            else if (isCancelError(result.error()))
                log("logs:download:file:canceled", json::object{{"name", name.toStdString()}}, LogLvl::INFO);
            else
                log("logs:download:file:error", errorToJSON(result.error()), LogLvl::ERROR);
        }
        // out resolves with the plain text whatever the save outcome: written, cancelled or
        // failed.
        out.resolve(content);
    });
    return out;
}

}  // namespace veltra
