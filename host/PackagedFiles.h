#pragma once
// The files packed into the program (views, icons, fonts, data documents), all under one
// resource root. A path is answered by exact match, then by the fallbacks that let every
// route of the front end load its entry view: path + ".qml", path + "/index.qml", and
// finally "index.qml" itself. A path can never leave the packaged root.
//
// The index is built once and never changes, so lookups are safe from any thread (the
// QML loader thread resolves through it too).
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace veltra {

struct PackagedFile {
    // Path relative to the packaged root of the file that answered.
    QString path;
    QByteArray bytes;
    QString mimeType;
};

class PackagedFiles {
public:
    static inline const QString kDefaultRoot = QStringLiteral(":/Veltra");
    static inline const QString kEntryView = QStringLiteral("index.qml");

    // Indexes every file under resourceRoot (a Qt resource folder such as ":/Veltra").
    explicit PackagedFiles(const QString& resourceRoot = kDefaultRoot);

    // The packaged path that answers requestPath, or nothing when the path is refused
    // (a ".." segment) or not even the entry view is packaged. An empty path and a
    // leading "/" mean the root.
    std::optional<QString> resolve(QStringView requestPath) const;
    // The bytes and MIME type of the file that answers requestPath.
    std::optional<PackagedFile> lookup(QStringView requestPath) const;

    bool contains(const QString& path) const { return m_paths.contains(path); }
    qsizetype size() const { return m_paths.size(); }
    // "qrc:" URL of a packaged path (as returned by resolve).
    QUrl urlOf(const QString& path) const;

    // MIME type chosen from the file name's extension.
    static QString mimeTypeFor(const QString& path);

private:
    QString m_root;
    QSet<QString> m_paths;
};

}  // namespace veltra
