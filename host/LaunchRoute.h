#pragma once
// The page named on the command line (--route). Once the application model is ready and
// the account it logs in (the launch code's, or the saved active one) has loaded, the
// router goes to the path; its "detail" parameter then opens that cell's detail through
// the cell, as a long press would. `reached` tells a screenshot when the page is there.
#include "core/Clock.h"

#include <QObject>
#include <QString>

namespace veltra {

class AppStart;

class LaunchRoute : public QObject {
    Q_OBJECT
public:
    // waitForLogin: a launch code was given, so an account will log in even if none is
    // active yet. start must outlive this object.
    LaunchRoute(AppStart& start, const QString& route, bool waitForLogin, QObject* parent = nullptr);

    bool reached() const { return m_stage == Stage::Reached; }

private:
    enum class Stage { WaitForAccount, WaitForPage, OpenDetail, WaitForDetail, Reached };

    void step();
    bool accountLoaded() const;
    bool pageShown() const;

    AppStart& m_start;
    QString m_path;      // without the detail parameters
    QString m_detailId;  // node id of the detail to open; empty: none
    bool m_waitForLogin = false;
    Stage m_stage = Stage::WaitForAccount;
    Timer m_poll;
};

}  // namespace veltra
