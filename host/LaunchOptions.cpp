/*
 * Turns the program's arguments into a LaunchRequest: run with options, show help, show the
 * version, or refuse with a reason. Parsing never exits the process. The checks run in a fixed
 * order: parse errors, help, version, stray positional arguments, route, then size. The first
 * check that applies decides the action and the text.
 */
#include "host/LaunchOptions.h"

#include "host/BuildInfo.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace veltra {

QSize parseWindowSize(const QString& text) {
    // "1280x800" splits into "1280" and "800". "1280X800" or "1280x800x2" give the wrong number of
    // parts, so the result is an invalid size.
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2) return {};
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts[0].toInt(&widthOk);
    const int height = parts[1].toInt(&heightOk);
    // Each side must be 100 to 10000 inclusive, so "99x800" is refused. The returned {} is an
    // invalid QSize, which is how callers see the failure.
    const auto inRange = [](int n) { return n >= 100 && n <= 10'000; };
    if (!widthOk || !heightOk || !inRange(width) || !inRange(height)) return {};
    return {width, height};
}

LaunchRequest parseLaunchArguments(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Veltra Control: operate the devices, scenarios and schedules of your home- and building-automation "
        "server."));
    // Qt's own "-platform NAME" must stay a single word.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // addHelpOption also registers --help-all, which is why help is tested below by that name too.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Deployment file (JSON) merged over the built-in constants."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Draw the first page offscreen, write it to FILE as PNG and exit."), QStringLiteral("FILE"));
    const QCommandLineOption qr(QStringLiteral("qr"), QStringLiteral("Register this login code and log in with it."),
                                QStringLiteral("CODE"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server address of the account of --qr (as typed on the login page)."),
                                    QStringLiteral("ADDRESS"));
    const QCommandLineOption route(
        QStringLiteral("route"),
        QStringLiteral("Page to open once the account is logged in (\"/route/<grid id>\", \"/ambients\"; "
                       "\"?detail=<node id>\" opens a cell's detail). With --screenshot, capture that page."),
        QStringLiteral("PATH"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Size of the main window, e.g. 1280x800."),
                                  QStringLiteral("WIDTHxHEIGHT"));
    const QCommandLineOption tmp(QStringLiteral("tmp"),
                                 QStringLiteral("Temporary session: read and write nothing outside memory."));
    // Declaring platform lets Qt's "-platform NAME" parse as a known option. Because single-dash
    // words are read as long options, "-config FILE" also works like "--config FILE".
    QCommandLineOption platform(QStringLiteral("platform"), QStringLiteral("Qt platform plug-in."),
                                QStringLiteral("NAME"));
    // Hidden from help, since the value is only passed on to Qt.
    platform.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({config, screenshot, qr, server, route, size, tmp, platform});

    LaunchRequest request;
    // parse() reports errors instead of exiting, so an unknown option becomes a Refuse carrying
    // Qt's error text.
    if (!parser.parse(arguments)) {
        request.action = LaunchRequest::Action::Refuse;
        request.text = parser.errorText();
        return request;
    }
    // Help is checked before version, so asking for both shows help.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        request.action = LaunchRequest::Action::ShowHelp;
        // Without a QCoreApplication yet, Qt cannot name the program itself.
        request.text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                 QFileInfo(arguments.value(0, QStringLiteral("veltra"))).fileName());
        return request;
    }
    if (parser.isSet(version)) {
        request.action = LaunchRequest::Action::ShowVersion;
        // The product name and version macros must be string literals for this concatenation to
        // compile.
        request.text = QStringLiteral(VELTRA_PRODUCT_NAME " " VELTRA_VERSION);
        return request;
    }
    // Any positional argument is refused, and the first one is quoted in the reason.
    if (!parser.positionalArguments().isEmpty()) {
        request.action = LaunchRequest::Action::Refuse;
        request.text = u"Unexpected argument '" + parser.positionalArguments().constFirst() + u"'.";
        return request;
    }
    // A route must begin with '/': "/ambients" passes, while "ambients" is refused.
    if (parser.isSet(route) && !parser.value(route).startsWith(u'/')) {
        request.action = LaunchRequest::Action::Refuse;
        request.text = u"The route '" + parser.value(route) + u"' does not start with '/'.";
        return request;
    }
    if (parser.isSet(size)) {
        // When --size is not given, windowSize stays invalid, which means the configured size is
        // used.
        request.options.windowSize = parseWindowSize(parser.value(size));
        if (!request.options.windowSize.isValid()) {
            request.action = LaunchRequest::Action::Refuse;
            request.text = u"The window size '" + parser.value(size) + u"' is not WIDTHxHEIGHT (100 to 10000 each).";
            return request;
        }
    }
    // Options that were not given read as empty strings, so empty means not given.
    request.options.configFile = parser.value(config);
    request.options.route = parser.value(route);
    request.options.screenshotFile = parser.value(screenshot);
    request.options.qrCode = parser.value(qr);
    request.options.serverAddress = parser.value(server);
    request.options.temporarySession = parser.isSet(tmp);
    request.options.platform = parser.value(platform);
    return request;
}

}  // namespace veltra
