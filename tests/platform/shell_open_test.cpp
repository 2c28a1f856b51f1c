#include "platform/qt_platform_services.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace velmar;

// "Open" answers whether a program took the address, by the status of the desktop's opener:
// an xdg-open that finds no program for folders exits 3 and started nothing.
TEST(ShellOpenChecked, TellsWhatTheOpenersStatusSays)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    struct Case {
        const char* opener;  // the script's body; nullptr: no xdg-open at all
        bool opened;
    } cases[] = {
        {"exit 0", true},
        {"echo 'xdg-open: no method available' >&2; exit 3", false},
        {"exit 4", false},
        {"kill -9 $$", false},
    };
    QtPlatformServices services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        QFile script(QDir(bin.path()).filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\n") + c.opener + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        std::optional<bool> told;
        services.shellOpenChecked(QStringLiteral("file:///tmp"), [&](bool opened) { told = opened; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return told.has_value(); }, 10000));
        EXPECT_EQ(told, c.opened);
    }
    qputenv("PATH", path);
}
