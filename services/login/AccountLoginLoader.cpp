/*
 * Implements one account's login loading steps on AccountContent and wraps them in the cached
 * interface loader. Each asynchronous step holds the content weakly and rejects with CancelError
 * when the content is gone by the time its answer arrives, so a logout during a request builds
 * nothing. loadInterface downloads the document, checks it, builds it, then publishes the download
 * so the saved copy follows. buildFromCache and loadDemo build synchronously and turn exceptions
 * into rejected promises.
 */
#include "services/login/AccountLoginLoader.h"

#include "core/events/EventBus.h"
#include "core/log/Log.h"
#include "services/accounts/AccountErrors.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/lifecycle/UserSession.h"
#include "services/login/AccountContent.h"
#include "session/protocol/Commands.h"

#include <QPointer>

namespace veltra {

namespace {

// The checksum announced in the user's config labels a downloaded document. It is empty without a
// user or when uiMd5 is not a string.
std::string announcedMd5(const LoginLoadContext& context) {
    if (!context.user) return {};
    const json::value* md5 = context.user->config().if_contains("uiMd5");
    return md5 && md5->is_string() ? std::string(asView(md5->get_string())) : std::string();
}

// The answer must be a document with nodes; anything else fails the login.
void checkDocument(const json::value& document) {
    // For example, {} throws "Missing user interface!", and {"widgetNodes": 3} throws "Missing
    // user interface content!".
    const json::object* record = document.if_object();
    if (!record || record->empty()) throw UserInterfaceEmptyError("Missing user interface!");
    const json::value* nodes = record->if_contains("widgetNodes");
    if (!nodes || !(nodes->is_object() || nodes->is_array())) throw UserInterfaceEmptyError("Missing user interface content!");
}

}  // namespace

AccountLoginLoader::AccountLoginLoader(std::shared_ptr<AccountContent> content, EventBus* bus)
    : m_content(std::move(content)), m_bus(bus) {}

PCancelable<void> AccountLoginLoader::loadInterface(const LoginLoadContext& context) {
    if (context.progress) context.progress(25, 35, loginstep::downloadingUser);
    json::object payload{{"username", context.session->userName()}};
    // The ui key is sent only when an interface id is set.
    if (!context.session->interfaceId().empty()) payload["ui"] = context.session->interfaceId();
    std::weak_ptr<AccountContent> weak = m_content;
    const std::string md5 = announcedMd5(context);
    EventBus* bus = m_bus;
    return context.session->requestData(cmd::userInterface, payload).then([weak, md5, context, bus](const json::value& answer) {
        // The check runs before the lock, so a bad document rejects with UserInterfaceEmptyError
        // even when the content is already gone.
        checkDocument(answer);
        auto content = weak.lock();
        if (!content) throw CancelError("Promise was canceled");
        if (context.progress) context.progress(50, 70, loginstep::loadingAssets);
        // The answer is serialized once here, and that text is what snapshot later returns for the
        // saved copy.
        auto text = std::make_shared<const std::string>(json::serialize(answer));
        content->loadDocument(std::make_shared<const json::value>(answer), DocumentSource::Server, md5, std::move(text));
        // The saved copy follows this topic.
        if (bus)
            bus->publish("user:interface:remote:load",
                         json::object{{"id", context.user ? context.user->id().toStdString() : std::string()}, {"md5", md5}});
    });
}

PCancelable<void> AccountLoginLoader::buildFromCache(AccountContent& content, const LoginLoadContext& context,
                                                     const CachedInterface& cached) {
    // A throw from checkDocument or loadDocument becomes a rejected promise instead of leaving the
    // loader.
    try {
        checkDocument(cached.ui);
        auto text = std::make_shared<const std::string>(json::serialize(cached.ui));
        content.loadDocument(std::make_shared<const json::value>(cached.ui), DocumentSource::Cache, cached.fileMd5,
                             std::move(text));
        Log::info("user:interface:cache:load",
                  json::object{{"id", context.user ? context.user->id().toStdString() : std::string()},
                               {"md5", cached.fileMd5}});
        return PCancelable<void>::resolved();
    } catch (...) {
        return PCancelable<void>::rejected(std::current_exception());
    }
}

PCancelable<void> AccountLoginLoader::loadBehaviors(const LoginLoadContext&) {
    std::weak_ptr<AccountContent> weak = m_content;
    // Behaviours are initialised first, then all of them are read together once the content is
    // confirmed alive.
    return m_content->ui().initBehaviors().then([weak] {
        auto content = weak.lock();
        if (!content) throw CancelError("Promise was canceled");
        return readComponentValues(content->data().components(), content->ui().getWidgetBehaviors());
    });
}

PCancelable<void> AccountLoginLoader::loadDemo(const LoginLoadContext&, json::value document) {
    try {
        // The tree is marked as demo before the build. The Demo source skips the saved assets, and
        // passing no checksum or text leaves snapshot at nullopt.
        m_content->ui().setDemo(true);
        m_content->loadDocument(std::make_shared<const json::value>(std::move(document)), DocumentSource::Demo, {},
                                nullptr);
    } catch (...) {
        return PCancelable<void>::rejected(std::current_exception());
    }
    return m_content->ui().initBehaviors();
}

PCancelable<void> AccountLoginLoader::loadAdditionalData(const LoginLoadContext&) {
    return veltra::loadAdditionalData(m_content->data().additionalDataLoads());
}

std::shared_ptr<LoginLoader> makeAccountLoginLoader(std::shared_ptr<AccountContent> content, EventBus* bus,
                                                    LocalStorage& storage, SecretRecords& secrets) {
    // The download loader shares ownership of the content, while the cache build callback holds it
    // weakly and cancels once it is gone.
    auto download = std::make_shared<AccountLoginLoader>(content, bus);
    std::weak_ptr<AccountContent> weak = content;
    return std::make_shared<CachedInterfaceLoader>(
        download, storage, secrets, [weak](const LoginLoadContext& context, const CachedInterface& cached) {
            auto alive = weak.lock();
            if (!alive) return PCancelable<void>::rejected(CancelError("Promise was canceled"));
            return AccountLoginLoader::buildFromCache(*alive, context, cached);
        });
}

}  // namespace veltra
