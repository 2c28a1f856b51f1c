/*
 * Checks ParseCommandLine on argument lists. It covers when DEBUG is recognised, values for
 * --simulate, --port, --log and --transcript given after '=' or as the next argument, which inputs
 * leave a non-empty error, and how control characters in echoed arguments are escaped.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

using namespace velmar;

TEST(CommandLine, DebugOnlyAsExactFirstArgument)
{
    // DEBUG counts only as the exact, case-sensitive first argument; "debug", "DEBUG1" and a later
    // DEBUG do not set it.
    EXPECT_TRUE(ParseCommandLine({"DEBUG"}).debug);
    EXPECT_TRUE(ParseCommandLine({"DEBUG", "--simulate"}).debug);
    EXPECT_FALSE(ParseCommandLine({"debug"}).debug);
    EXPECT_FALSE(ParseCommandLine({"DEBUG1"}).debug);
    EXPECT_FALSE(ParseCommandLine({"--simulate", "DEBUG"}).debug);  // and a stray word: an error
    EXPECT_FALSE(ParseCommandLine({}).debug);
    // The spelled-out option counts anywhere.
    EXPECT_TRUE(ParseCommandLine({"--simulate", "--debug"}).debug);
}

TEST(CommandLine, SimulateAndPorts)
{
    // Each --port value is a name, '=', and a device path, stored in ports under that name,
    // whether the value follows the option as the next argument or after '='.
    const CommandLine a = ParseCommandLine({"--simulate=10", "--port", "KS265000A=/dev/pts/3",
                                            "--port=KS265000B=/dev/pts/4"});
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_TRUE(a.simulate);
    EXPECT_DOUBLE_EQ(a.simulateSpeed, 10.0);
    EXPECT_EQ(a.ports.value("KS265000A"), "/dev/pts/3");
    EXPECT_EQ(a.ports.value("KS265000B"), "/dev/pts/4");
    // A bare --simulate enables simulation at speed 1.0.
    EXPECT_DOUBLE_EQ(ParseCommandLine({"--simulate"}).simulateSpeed, 1.0);
    // A refused speed is reported and never kept (a NaN kept here once made the same line
    // compare unequal to itself).
    for (const char* speed : {"--simulate=nan", "--simulate=inf", "--simulate=-2", "--simulate=0", "--simulate=x"}) {
        SCOPED_TRACE(speed);
        // NaN, infinity, negative, zero and non-numeric speeds each set an error and leave the
        // speed at its default of 1.0.
        const CommandLine refused = ParseCommandLine({speed});
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_DOUBLE_EQ(refused.simulateSpeed, 1.0);
    }
    EXPECT_EQ(ParseCommandLine({"--transcript=/tmp/t.txt"}).transcript, "/tmp/t.txt");
}

TEST(CommandLine, LogAndDeviceReport)
{
    const CommandLine a = ParseCommandLine({"--log=/tmp/v.log", "--verbose", "--list-devices"});
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_EQ(a.log, "/tmp/v.log");
    EXPECT_TRUE(a.verbose);
    EXPECT_TRUE(a.listDevices);
    // A value may follow as the next argument, as --port's does.
    const CommandLine spaced = ParseCommandLine({"--log", "/tmp/v.log", "--transcript", "/tmp/t.txt"});
    EXPECT_TRUE(spaced.error.isEmpty()) << spaced.error.toStdString();
    EXPECT_EQ(spaced.log, "/tmp/v.log");
    EXPECT_EQ(spaced.transcript, "/tmp/t.txt");
    // -h is the one short option accepted; -V and -simulate are errors in the next test.
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    const CommandLine b = ParseCommandLine({});
    EXPECT_TRUE(b.log.isEmpty());
    EXPECT_FALSE(b.verbose || b.listDevices);
}

TEST(CommandLine, MalformedOptionsAreErrors)
{
    // Covers missing values, a port without a path, empty values after '=', unknown options, a
    // single-dash long option, a stray word after --simulate, DEBUG repeated or not first, and a
    // word after "--".
    for (const QStringList& args : {QStringList{"--port", "KS265000A"}, QStringList{"--port"},
                                    QStringList{"--port=KS265000A"}, QStringList{"--simulate=fast"},
                                    QStringList{"--simulate=0"}, QStringList{"--frobnicate"},
                                    QStringList{"--transcript="}, QStringList{"--log="}, QStringList{"--log"},
                                    // a short option, a stray word, DEBUG twice or not first
                                    QStringList{"-V"}, QStringList{"-simulate"}, QStringList{"--simulate", "fast"},
                                    QStringList{"DEBUG", "DEBUG"}, QStringList{"--debug", "DEBUG"},
                                    QStringList{"--", "x"}})
        EXPECT_FALSE(ParseCommandLine(args).error.isEmpty()) << args.join(' ').toStdString();
}

// What is echoed back cannot act on the terminal: control characters come out as \xNN.
TEST(CommandLine, EchoedArgumentsCarryNoControlCharacters)
{
    const struct {
        QString arg;
        QString echoed;
    } cases[] = {
        {QStringLiteral("--\x1b[2Jwipe"), QStringLiteral("\\x1b[2Jwipe")},
        {QStringLiteral("--bad\nline\u009b"), QStringLiteral("bad\\x0aline\\x9b")},
        {QStringLiteral("stray\x1b]0;title\x07"), QStringLiteral("stray\\x1b]0;title\\x07")},
        {QStringLiteral("--port=KS\x07"), QStringLiteral("KS\\x07")},
        {QStringLiteral("--simulate=\x7f"), QStringLiteral("'\\x7f'")},
        {QStringLiteral("--h\u00e9me"), QStringLiteral("h\u00e9me")},
    };
    for (const auto& c : cases) {
        const QString error = ParseCommandLine({c.arg}).error;
        EXPECT_TRUE(error.contains(c.echoed)) << error.toStdString();
        // No character of the error may be a C0 control (below 0x20), DEL, or a C1 control (0x80
        // to 0x9f).
        for (const QChar ch : error)
            EXPECT_FALSE(ch.unicode() < 0x20 || (ch.unicode() >= 0x7f && ch.unicode() < 0xa0)) << error.toStdString();
    }
}
