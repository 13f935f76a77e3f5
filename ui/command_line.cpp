#include "ui/command_line.h"

#include <cstdio>
#include <cstdlib>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "platform/file_room.h"
#include "quillmere_version.h"
#include "ui/exit_codes.h"

namespace quillmere {

namespace {

// A session's peak (the display's connection, the event loops' wake-ups, the
// fonts, the accessibility bus, the sockets, a browser started) is about 25.
constexpr long WindowFileNeed = 32;

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Finds Tarq network devices on the local network, gives a device its first IPv4 address, subnet mask "
        "and gateway, and opens its web page. The command line for the same work is quillmere-cli."));
    parser.addHelpOption();
    parser.addVersionOption();
}

[[noreturn]] void refuse(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    std::exit(ExitBadArgument);
}

} // namespace

void answerTextOptions(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describe(parser);
    // Options meant for Qt itself are unknown here and left for later. --help-all
    // waits for the QApplication too, since it lists the options Qt's GUI takes.
    parser.parse(arguments);
    const bool version = parser.isSet(QStringLiteral("version"));
    if (!version && !parser.isSet(QStringLiteral("help")))
        return;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProgramVersion));
    if (version)
        parser.showVersion();
    parser.showHelp(EXIT_SUCCESS);
}

void refuseTooFewFiles()
{
    const platform::FileRoom room = platform::fileRoom();
    if (room.free() >= WindowFileNeed)
        return;
    std::fprintf(stderr,
                 "quillmere: the limit on open files (ulimit -n) is %ld, with %ld open already; the window needs "
                 "%ld more: raise the limit and start it again\n",
                 room.limit, room.open, WindowFileNeed);
    std::exit(ExitTooFewFiles);
}

void refuseOtherArguments(const QCoreApplication& app)
{
    QCommandLineParser parser;
    describe(parser);
    parser.process(app); // --help-all, and unknown options with exit status 1
    if (!parser.positionalArguments().isEmpty())
        refuse(QStringLiteral("unexpected argument \"%1\"; the program takes no arguments (see --help)")
                   .arg(parser.positionalArguments().constFirst()));
}

} // namespace quillmere
