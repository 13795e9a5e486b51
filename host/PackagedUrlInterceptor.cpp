#include "host/PackagedUrlInterceptor.h"

#include "host/PackagedFiles.h"

namespace veltra {

QUrl PackagedUrlInterceptor::intercept(const QUrl& url, DataType) {
    if (url.scheme() != kScheme) return url;
    if (const std::optional<QString> path = m_files.resolve(url.path())) return m_files.urlOf(*path);
    // A refused path maps to a packaged URL that does not exist: the load fails.
    return m_files.urlOf(QStringLiteral(".refused"));
}

}  // namespace veltra
