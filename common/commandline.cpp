/*
 * Answers the two arguments the program handles itself, giving the version line or the usage text,
 * and leaves any other command line to start the program.
 */
#include "common/commandline.h"

namespace CommandLine {

std::optional<QString> answer(const QStringList &arguments, const QString &version)
{
    // Any other count answers nothing, e.g. "--help --version", so each option counts only alone.
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments.first() == QLatin1String("--version"))
        return QStringLiteral("tavlin %1\n").arg(version);
    if (arguments.first() == QLatin1String("--help"))
        return QStringLiteral(
            "Usage: tavlin\n"
            "       tavlin --help | --version\n"
            "\n"
            "Shows, plots and exports the readings of one or two distance sensors on serial\n"
            "ports. Everything is done in its windows; tavlin interprets no arguments besides\n"
            "these two, each of which counts only as the sole argument:\n"
            "\n"
            "  --help     print this text and exit\n"
            "  --version  print the version and exit\n");
    return std::nullopt;
}

} // namespace CommandLine
