#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <sys/mount.h>

// A tmpfs of a few pages mounted on an empty folder while it lives: a file system that
// really runs full. Needs the right to mount (root).
class SmallFileSystem
{
public:
    SmallFileSystem(const QString &folder, int kibibytes)
        : path(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k";
        mounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                          options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return mounted; }

private:
    QByteArray path;
    bool mounted = false;
};
#endif
