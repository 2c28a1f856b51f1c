/*
 * Gives Qt a path it can name for a folder whose native bytes do not survive Qt's
 * decode-and-encode round trip, through a symbolic link "folder" in a private temporary directory;
 * the link is repointed per folder and removed with the object. Also finds the data home as native
 * bytes.
 */
#include "platform/native_folder.h"

#include <QFile>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace velmar {

bool NativeFolder::nameableByQt(const QByteArray& native)
{
    // Nameable only if decoding and re-encoding gives back the same bytes.
    return QFile::encodeName(QFile::decodeName(native)) == native;
}

QString NativeFolder::reachable(const QByteArray& native, const QByteArray& linksIn)
{
    if (nameableByQt(native))
        return QFile::decodeName(native);
    if (!linkFolder_.isEmpty() && linked_ == native)
        return link_;
    if (linkFolder_.isEmpty()) {
        QByteArray pattern = linksIn + "/velmar-XXXXXX";
        // The link's own folder must be nameable, or its path is no better.
        if (!nameableByQt(linksIn) || ::mkdtemp(pattern.data()) == nullptr)
            return {};
        linkFolder_ = pattern;
    } else {
        ::unlink((linkFolder_ + "/folder").constData());
    }
    if (::symlink(native.constData(), (linkFolder_ + "/folder").constData()) != 0)
        return {};
    linked_ = native;
    link_ = QFile::decodeName(linkFolder_) + QStringLiteral("/folder");
    return link_;
}

NativeFolder::~NativeFolder()
{
    if (linkFolder_.isEmpty())
        return;
    ::unlink((linkFolder_ + "/folder").constData());
    ::rmdir(linkFolder_.constData());
}

QByteArray nativeDataHome()
{
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base directory rules require.
    if (data.startsWith('/'))
        return data;
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        if (const passwd* user = ::getpwuid(::getuid()))
            home = user->pw_dir;
    }
    return home + "/.local/share";
}

}  // namespace velmar
