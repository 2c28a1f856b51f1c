#include "platform/native_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmar;

namespace {

// A home folder made under an ISO-8859-1 locale: what is written through the name Qt gets
// lands in that very folder (not in a new one with a replacement character), and the link goes
// when the program does.
TEST(NativeFolder, AFolderWhoseNameIsNotUtf8IsReachedThroughALink)
{
    QTemporaryDir root;
    const QByteArray base = QFile::encodeName(root.path());
    const QByteArray home = base + "/h\xe9me";
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    EXPECT_FALSE(NativeFolder::nameableByQt(home));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(home))) << "Qt alone names another folder";

    QString link;
    {
        NativeFolder folder;
        link = folder.reachable(home, base);
        ASSERT_FALSE(link.isEmpty());
        EXPECT_FALSE(link.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(folder.reachable(home, base), link);
        QFile file(link + QStringLiteral("/Velmar.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Motion]\nHomeSteps=200\n");
    }
    EXPECT_EQ(::access((home + "/Velmar.ini").constData(), F_OK), 0);
    EXPECT_FALSE(QFileInfo::exists(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    // The environment's own bytes, not Qt's reading of them.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", home);
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(nativeDataHome(), home + "/.local/share");
    qputenv("HOME", savedHome);
    if (!savedData.isEmpty())
        qputenv("XDG_DATA_HOME", savedData);
}

TEST(NativeFolder, AUtf8NameIsUsedAsItIs)
{
    NativeFolder folder;
    EXPECT_EQ(folder.reachable("/home/h\xc3\xa9me/.local/share", "/tmp"),
              QStringLiteral("/home/h\u00e9me/.local/share"));
}

}  // namespace
