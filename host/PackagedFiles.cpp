/*
 * Indexes every file under a resource root by its relative path, once. Request paths are answered
 * from that set: normalise, then exact match, then ".qml", then the folder's "index.qml", and
 * finally the root entry view. lookup reads the answering file's bytes, and urlOf turns a resolved
 * path into a "qrc:" URL.
 */
#include "host/PackagedFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>

namespace veltra {

namespace {

// The request path without leading slashes, or nothing when it could climb out of the root.
std::optional<QString> normalised(QStringView requestPath) {
    while (requestPath.startsWith(u'/')) requestPath = requestPath.mid(1);
    // Backslashes and ".." segments are refused outright, so "a/../b" gives nothing rather than
    // "b".
    if (requestPath.contains(u'\\')) return std::nullopt;
    for (QStringView segment : requestPath.split(u'/'))
        if (segment == u"..") return std::nullopt;
    return requestPath.toString();
}

}  // namespace

PackagedFiles::PackagedFiles(const QString& resourceRoot) : m_root(resourceRoot) {
    // The +1 drops the slash after the root, so ":/Veltra/img/a.png" is indexed as "img/a.png".
    const qsizetype prefix = m_root.size() + 1;
    QDirIterator it(m_root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) m_paths.insert(it.next().mid(prefix));
}

std::optional<QString> PackagedFiles::resolve(QStringView requestPath) const {
    const std::optional<QString> path = normalised(requestPath);
    if (!path) return std::nullopt;
    // An empty path skips the candidates and goes straight to the entry view. For example,
    // "settings" tries "settings", then "settings.qml", then "settings/index.qml", then
    // "index.qml".
    if (!path->isEmpty()) {
        if (m_paths.contains(*path)) return *path;
        if (QString withView = *path + u".qml"; m_paths.contains(withView)) return withView;
        const QString folderView = path->endsWith(u'/') ? QString(*path + kEntryView) : QString(*path + u'/' + kEntryView);
        if (m_paths.contains(folderView)) return folderView;
    }
    if (m_paths.contains(kEntryView)) return kEntryView;
    return std::nullopt;
}

std::optional<PackagedFile> PackagedFiles::lookup(QStringView requestPath) const {
    const std::optional<QString> path = resolve(requestPath);
    if (!path) return std::nullopt;
    QFile file(m_root + u'/' + *path);
    // A file that cannot be opened gives nothing, even though its path resolved.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return PackagedFile{*path, file.readAll(), mimeTypeFor(*path)};
}

QUrl PackagedFiles::urlOf(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(m_root.mid(1) + u'/' + path);  // ":/Veltra" → "/Veltra/..."
    return url;
}

QString PackagedFiles::mimeTypeFor(const QString& path) {
    if (path.endsWith(u".json", Qt::CaseInsensitive)) return QStringLiteral("application/json");
    // ".json" gets a fixed type before this point. The database is built on first use, and
    // MatchExtension decides by the name alone, without reading the file.
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

}  // namespace veltra
