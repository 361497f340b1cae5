// The stand-in middleware as a program, for run.sh and for trying the client by hand.
#include "mw_standin.h"
#include "standin_grown_shop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

// The options are applied in a fixed order: fixture, growth, journal, key, then listening. Bad
// options or shop data end with exit code 2, failures to listen or to write the port file with 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mw_standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in for the POS middleware: REST and WebSocket on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on; 0 takes a free one."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the port there once listening."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption fixtureOption(QStringLiteral("fixture"),
                                           QStringLiteral("Shop fixture instead of the bundled demo shop."),
                                           QStringLiteral("PATH"));
    const QCommandLineOption apiKeyOption(
        QStringLiteral("api-key"),
        QStringLiteral("Require \"Authorization: Bearer KEY\" on every REST request."),
        QStringLiteral("KEY"));
    const QCommandLineOption growOption(
        QStringLiteral("grow-shop"),
        QStringLiteral("Add generated articles and first-level tiles up to ARTICLES:TILES (5000:500)."),
        QStringLiteral("ARTICLES:TILES"));
    const QCommandLineOption journalOption(
        QStringLiteral("journal"),
        QStringLiteral("Fiscalise RECEIPTS receipts over the last two weeks (a demo journal)."),
        QStringLiteral("RECEIPTS"));
    parser.addOptions({portOption, portFileOption, fixtureOption, apiKeyOption, growOption, journalOption});
    // Prints the help or the complaint about an unknown option and leaves the program by itself in
    // those cases.
    parser.process(app);

    bool portOk = false;
    // toUInt refuses empty, negative and non-numeric text. The upper bound matters because the
    // port is narrowed to 16 bits later: 65536 would become 0 and silently take a free port.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "mw_standin: --port needs a number from 0 to 65535\n");
        return 2;
    }

    // The constructor already loads the bundled demo shop; --fixture then replaces it.
    MwStandin standin;
    if (parser.isSet(fixtureOption)) {
        QString error;
        if (!standin.loadFixture(parser.value(fixtureOption), &error)) {
            std::fprintf(stderr, "mw_standin: fixture %s: %s\n",
                         qPrintable(parser.value(fixtureOption)), qPrintable(error));
            return 2;
        }
    }
    // Grows whichever fixture is loaded by now. It has to come before the journal, because
    // growShop resets the state and would wipe the receipts.
    if (parser.isSet(growOption)) {
        int articles = 0;
        int tiles = 0;
        QString error;
        if (!standin_grown_shop::readSize(parser.value(growOption), &articles, &tiles)) {
            std::fprintf(stderr, "mw_standin: --grow-shop needs ARTICLES:TILES, e.g. 5000:500\n");
            return 2;
        }
        if (!standin.growShop(articles, tiles, &error)) {
            std::fprintf(stderr, "mw_standin: --grow-shop: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (parser.isSet(journalOption)) {
        QString error;
        if (!standin.fillDemoJournal(parser.value(journalOption).toInt(), &error)) {
            std::fprintf(stderr, "mw_standin: --journal: %s\n", qPrintable(error));
            return 2;
        }
    }
    // Set before listening, so that the very first request is already checked.
    if (parser.isSet(apiKeyOption))
        standin.setApiKey(parser.value(apiKeyOption));
    if (!standin.listen(quint16(port))) {
        std::fprintf(stderr, "mw_standin: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    // Only after listening is the real port known when 0 was asked for.
    if (parser.isSet(portFileOption)) {
        // Written whole or not at all, so a reader never sees half a number.
        QSaveFile file(parser.value(portFileOption));
        // QSaveFile writes to a temporary file and puts it in place on commit(); leaving before
        // that discards it.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(standin.port())) < 0
            || !file.commit()) {
            std::fprintf(stderr, "mw_standin: cannot write %s\n", qPrintable(parser.value(portFileOption)));
            return 1;
        }
    }
    std::printf("Stand-in middleware listening on %s\n", qPrintable(standin.baseUrl().toString()));
    // Output to a pipe or file is buffered, and exec() below does not return while the server
    // runs, so a waiting script would not see the line without this.
    std::fflush(stdout);
    return app.exec();
}
