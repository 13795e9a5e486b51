/*
 * Drives the launch route in stages, polled every 50 ms: wait for the model and account, navigate,
 * wait for the page, open the requested cell detail, then wait for it to show. Each tick advances
 * at most one stage and re-arms the timer until Reached. A route with a detail therefore needs at
 * least four ticks, counting the one that sees the account loaded.
 */
#include "host/LaunchRoute.h"

#include "host/AppStart.h"
#include "host/viewmodels/GridModel.h"
#include "host/viewmodels/GridPageController.h"
#include "services/accounts/User.h"
#include "services/accounts/Users.h"
#include "services/boot/Model.h"
#include "services/boot/Router.h"
#include "widgets/framework/RouterPageNavigation.h"
#include "widgets/framework/WidgetContainer.h"

#include <cstdio>

namespace veltra {

namespace {

constexpr std::int64_t kPollMs = 50;

}  // namespace

LaunchRoute::LaunchRoute(AppStart& start, const QString& route, bool waitForLogin, QObject* parent)
    : QObject(parent),
      m_start(start),
      m_path(RouterPageNavigation::withoutDetailParameters(route)),
      m_detailId(QString::fromStdString(RouterPageNavigation::detailParameters(route).detail)),
      m_waitForLogin(waitForLogin) {
    // Polled rather than followed by signals: the model, the account and the grid are
    // replaced along the way, and the stages are few and short.
    m_poll.start(kPollMs, [this] { step(); });
}

bool LaunchRoute::accountLoaded() const {
    Model& model = m_start.model();
    if (!model.isReady()) return false;
    User* user = model.users().activeUser();
    // With no active user, the route goes ahead without an account, unless a launch code is
    // expected to log one in.
    if (!user) return !m_waitForLogin;
    return user->isReady() && user->loadCompleted() && user->connectionStatus() == ConnectionStatus::connected;
}

bool LaunchRoute::pageShown() const {
    const Router& router = m_start.model().router();
    // Any known page other than the grid counts as shown once routed. The grid also needs rows
    // and, when the router names a grid, that grid loaded.
    if (router.page() != QLatin1String("grid")) return router.page() != QLatin1String("unknown");
    const auto* grid = qobject_cast<GridModel*>(m_start.gridPage().grid());
    return grid && grid->rowCount() > 0 && (router.gridId().isEmpty() || grid->gridId() == router.gridId());
}

void LaunchRoute::step() {
    switch (m_stage) {
    case Stage::WaitForAccount:
        if (!accountLoaded()) break;
        m_start.model().router().navigate(m_path);
        m_stage = Stage::WaitForPage;
        break;
    case Stage::WaitForPage:
        if (!pageShown()) break;
        m_stage = m_detailId.isEmpty() ? Stage::Reached : Stage::OpenDetail;
        break;
    case Stage::OpenDetail: {
        const auto* grid = qobject_cast<GridModel*>(m_start.gridPage().grid());
        // The cell is found through the "container" entry of the grid's cell data for the detail
        // id.
        auto* cell = grid ? qobject_cast<WidgetContainer*>(
                                qvariant_cast<QObject*>(grid->cell(m_detailId).value(QStringLiteral("container"))))
                          : nullptr;
        if (!cell || !cell->openDetail()) {
            std::fprintf(stderr, "veltra: the route's detail %s is not a cell of %s with a detail; the page is shown\n",
                         qPrintable(m_detailId), qPrintable(m_path));
            // A missing cell or a refused detail still ends at Reached, so a screenshot captures
            // the page without the detail.
            m_stage = Stage::Reached;
            break;
        }
        m_stage = Stage::WaitForDetail;
        break;
    }
    case Stage::WaitForDetail: {
        const auto* grid = qobject_cast<GridModel*>(m_start.gridPage().grid());
        QObject* detail = grid ? grid->detail() : nullptr;
        // The stage stays here until the detail reports itself open.
        if (detail && detail->property("open").toBool()) m_stage = Stage::Reached;
        break;
    }
    case Stage::Reached: break;
    }
    // The timer is re-armed only while not Reached, so polling stops there.
    if (m_stage != Stage::Reached) m_poll.start(kPollMs, [this] { step(); });
}

}  // namespace veltra
