#pragma once

#include <QByteArray>
#include <QString>

namespace velmar {

// Qt takes every file name for UTF-8. A folder whose name is not (a home folder made under an
// ISO-8859-1 locale: "/home/h\xe9me") comes back from Qt with a replacement character in it,
// naming a folder that does not exist: the settings would be looked for, and the records
// written, somewhere new. Such a folder is reached instead through a link with a UTF-8 name,
// in a private folder of our own (mode 0700) that goes when this object does.
class NativeFolder {
public:
    NativeFolder() = default;
    ~NativeFolder();
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    // `native`, the folder's name as the file system has it, as a name Qt can use: itself when
    // it is UTF-8, else the link to it (the same link for the same folder). Empty when no link
    // could be made. `linksIn` is where the private folder is made (the runtime folder, /tmp).
    QString reachable(const QByteArray& native, const QByteArray& linksIn);

    // Whether Qt names this file name as the file system does.
    static bool nameableByQt(const QByteArray& native);

private:
    QByteArray linkFolder_;  // the private folder, once made
    QByteArray linked_;      // the folder its link leads to
    QString link_;
};

// The folder the desktop keeps per-user data in ($XDG_DATA_HOME, else ~/.local/share), as the
// file system names it: from the environment's bytes, not through Qt.
QByteArray nativeDataHome();

}  // namespace velmar
