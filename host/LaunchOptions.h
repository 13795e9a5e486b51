#pragma once
// What the command line asks of this run. The page address of a web front end maps to
// these options (--qr, --tmp); --config names the deployment file.
#include <QSize>
#include <QString>
#include <QStringList>

namespace veltra {

struct LaunchOptions {
    QString configFile;
    QString screenshotFile;
    // The page to show once the account is logged in ("/route/<grid id>", "/ambients";
    // "?detail=<node id>" opens that cell's detail). With --screenshot, the capture waits
    // for it, its cells and pictures, and a short settle.
    QString route;
    // The main window's size instead of its configured one (invalid: configured).
    QSize windowSize;
    QString qrCode;
    // The typed server address of the --qr account (its only connection candidate).
    QString serverAddress;
    bool temporarySession = false;
    // A platform plug-in named on the command line (-platform NAME), passed on to Qt.
    QString platform;
};

struct LaunchRequest {
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };
    Action action = Action::Run;
    LaunchOptions options;
    // Help text, version line or the reason for the refusal.
    QString text;
};

// "1280x800" as a size; invalid unless both sides are 100 to 10000.
QSize parseWindowSize(const QString& text);

// Parses the program's arguments (arguments[0] is the program).
LaunchRequest parseLaunchArguments(const QStringList& arguments);

}  // namespace veltra
