#pragma once
// Answers "app:/path" URLs in views through the packaged-file lookup, so every packaged
// file a view loads (images, fonts, data documents) takes the same path and fallbacks.
// The URL becomes the "qrc:" URL of the file that answers.
//
// Views themselves are loaded by their resolved "qrc:" URL (Host.viewUrl() in QML,
// PackagedFiles::resolve() in C++): a view loaded as "app:/..." would keep "app:" as its
// base URL, which does not match the folder of its module's qmldir.
#include <QQmlAbstractUrlInterceptor>

namespace veltra {

class PackagedFiles;

class PackagedUrlInterceptor final : public QQmlAbstractUrlInterceptor {
public:
    static inline const QString kScheme = QStringLiteral("app");

    explicit PackagedUrlInterceptor(const PackagedFiles& files) : m_files(files) {}

    QUrl intercept(const QUrl& url, DataType type) override;

private:
    const PackagedFiles& m_files;
};

}  // namespace veltra
