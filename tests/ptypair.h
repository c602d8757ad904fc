#pragma once

// A pseudo-terminal pair standing in for a serial device: the program opens the slave path
// like any serial port, the test writes the device's output into the master.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

class PtyPair
{
public:
    PtyPair()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            closeMaster();
            return;
        }
        const char *name = ptsname(master);
        if (name)
            slave = QString::fromLocal8Bit(name);
    }
    ~PtyPair() { closeMaster(); }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return master >= 0 && !slave.isEmpty(); }
    const QString &slavePath() const { return slave; }

    // Writes all of `bytes`, blocking while the terminal's buffer is full.
    bool write(const QByteArray &bytes) const
    {
        const char *data = bytes.constData();
        auto left = static_cast<size_t>(bytes.size());
        while (left > 0) {
            const ssize_t written = ::write(master, data, left);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += written;
            left -= static_cast<size_t>(written);
        }
        return true;
    }

    // The device goes away: the slave side sees a hang-up.
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    // How many descriptors of this process refer to `path` (links followed).
    static int openCount(const QString &path)
    {
        char resolved[PATH_MAX];
        if (!realpath(QFile::encodeName(path).constData(), resolved))
            return 0;
        int count = 0;
        DIR *fds = opendir("/proc/self/fd");
        if (!fds)
            return -1;
        while (const dirent *entry = readdir(fds)) {
            char link[PATH_MAX];
            const QByteArray fdPath = QByteArray("/proc/self/fd/") + entry->d_name;
            const ssize_t size = readlink(fdPath.constData(), link, sizeof link - 1);
            if (size <= 0)
                continue;
            link[size] = '\0';
            if (qstrcmp(link, resolved) == 0)
                ++count;
        }
        closedir(fds);
        return count;
    }

private:
    int master = -1;
    QString slave;
};
