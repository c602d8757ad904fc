// Runs the text file writer in a process of its own, so that a test can run it as another
// user or under limits it cannot set on itself.
//
// Usage: textfilewriterchild <path> <text> [<repeat>]
// Writes <text> <repeat> times (default once) to <path> in pieces of one <text> each. Prints
// the effective user id on the first line, then "written" or "failed: <reason>"; the exit
// status is 0 when written, 1 when the write failed and 2 on a usage error.

#include "common/textfilewriter.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    std::printf("%u\n", static_cast<unsigned>(::geteuid()));
    if (argc < 3 || argc > 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    const long repeat = argc == 4 ? QString::fromLocal8Bit(argv[3]).toLong(&ok) : 1;
    if (!ok || repeat < 0)
        return 2;

    TextFileWriter writer(path);
    if (writer.open()) {
        for (long i = 0; i < repeat; ++i)
            writer.append(text);
        if (writer.commit()) {
            std::printf("written\n");
            return 0;
        }
    }
    std::printf("failed: %s\n", writer.errorString().toLocal8Bit().constData());
    return 1;
}
