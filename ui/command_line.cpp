#include "ui/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cmath>
#include <utility>

namespace velmar {

QString UsageText()
{
    return QStringLiteral(
        "Usage: velmar [DEBUG] [--debug] [--simulate[=SPEED]] [--port SERIAL=PATH]...\n"
        "              [--transcript=FILE] [--log=FILE] [--verbose] [--list-devices]\n"
        "              [--help] [--version]\n"
        "\n"
        "  DEBUG               (first argument only) show the diagnostic labels\n"
        "  --debug             the same as DEBUG, in any place\n"
        "  --simulate[=SPEED]  use the built-in simulated instrument instead of USB;\n"
        "                      SPEED (default 1) speeds up its motion\n"
        "  --port SERIAL=PATH  open the channel with this USB serial number (e.g. KS265000A)\n"
        "                      on the tty at PATH\n"
        "  --transcript=FILE   append every dialog's text, and with --simulate every command\n"
        "                      the instrument takes, to FILE as it happens\n"
        "  --log=FILE          append the log (commands and replies, how the channels were\n"
        "                      found and opened, runs) to FILE, one line per event\n"
        "  --verbose           log at debug level (to stderr without --log)\n"
        "  --list-devices      show the serial ports and whether each Kestrom channel can be\n"
        "                      opened, then exit: 0 when both can, 1 otherwise\n"
        "  --help, -h          show this text\n"
        "  --version           show the version\n"
        "\n"
        "A value may also follow its option as the next argument (--log FILE), except\n"
        "SPEED. Any other option or word is an error (status 2).\n");
}

namespace {

// An argument as it is echoed on the terminal: a control character in it (an escape sequence
// pasted by mistake, a line break) is written as \xNN instead of acting on the terminal.
QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    QStringList rest = arguments;
    // Exact and case-sensitive: 'debug' or a DEBUG in second place does not count.
    if (!rest.isEmpty() && rest.first() == QStringLiteral("DEBUG")) {
        line.debug = true;
        rest.removeFirst();
    }

    // --simulate takes its speed only after '=', which the parser cannot say of an option's
    // value: the speed goes to an option of its own, and a bare --simulate stays a switch.
    QStringList words{QStringLiteral("velmar")};
    int speedsGiven = 0;
    for (const QString& arg : std::as_const(rest)) {
        if (arg.startsWith(QStringLiteral("--simulate="))) {
            words << QStringLiteral("--simulate") << QStringLiteral("--simulate-speed=") + arg.mid(11);
            ++speedsGiven;
        } else {
            words << arg;
        }
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption debug(QStringLiteral("debug"));
    const QCommandLineOption simulate(QStringLiteral("simulate"));
    QCommandLineOption speed(QStringLiteral("simulate-speed"), QString(), QStringLiteral("SPEED"));
    speed.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("SERIAL=PATH"));
    const QCommandLineOption transcript(QStringLiteral("transcript"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    const QCommandLineOption listDevices(QStringLiteral("list-devices"));
    parser.addOptions({help, version, debug, simulate, speed, port, transcript, log, verbose, listDevices});

    if (!parser.parse(words)) {
        QString error = parser.errorText();
        // "Missing value after '--port'.": say what the value looks like.
        if (error.contains(QStringLiteral("'--port'")))
            error = QStringLiteral("--port expects SERIAL=PATH");
        line.error = printable(error);
        return line;
    }
    // The speed's own option is no option of the command line.
    if (parser.values(speed).size() != speedsGiven) {
        line.error = QStringLiteral("Unknown option 'simulate-speed'.");
        return line;
    }
    // A word that is no option was a typing mistake (a value without its option, a second
    // DEBUG): starting the window as if it had not been there hides it.
    if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty()) {
        line.error = QStringLiteral("unexpected argument '%1'").arg(printable(stray.first()));
        return line;
    }

    line.help = parser.isSet(help);
    line.version = parser.isSet(version);
    line.debug = line.debug || parser.isSet(debug);
    line.verbose = parser.isSet(verbose);
    line.listDevices = parser.isSet(listDevices);
    line.simulate = parser.isSet(simulate);
    if (parser.isSet(speed)) {
        const QString text = parser.values(speed).last();
        bool ok = false;
        const double value = text.toDouble(&ok);
        // A refused speed is not kept: the line says what was wrong, and nothing downstream
        // ever sees a speed that is not a positive number.
        if (!ok || !std::isfinite(value) || value <= 0) {
            line.error = QStringLiteral("--simulate expects a positive speed, got '%1'").arg(printable(text));
            return line;
        }
        line.simulateSpeed = value;
    }
    for (const QString& mapping : parser.values(port)) {
        const qsizetype eq = mapping.indexOf(u'=');
        if (eq <= 0 || eq == mapping.size() - 1) {
            line.error = QStringLiteral("--port expects SERIAL=PATH, got '%1'").arg(printable(mapping));
            return line;
        }
        line.ports.insert(mapping.left(eq), mapping.mid(eq + 1));
    }
    if (parser.isSet(transcript)) {
        line.transcript = parser.values(transcript).last();
        if (line.transcript.isEmpty())
            line.error = QStringLiteral("--transcript expects a file name");
    }
    if (parser.isSet(log)) {
        line.log = parser.values(log).last();
        if (line.log.isEmpty())
            line.error = QStringLiteral("--log expects a file name");
    }
    return line;
}

}  // namespace velmar
