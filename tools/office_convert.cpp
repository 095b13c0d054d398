// Converts documents with the office for the build, with the program's own office command line.
// Usage: office_convert <office program> <profile folder> <filter> <output folder> <input>...
#include "platform/office_command_line.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList given = QCoreApplication::arguments();
    if (given.size() < 6) {
        std::fputs("usage: office_convert <office> <profile> <filter> <output folder> <input>...\n",
                   stderr);
        return 2;
    }
    QStringList arguments = slidevane::OfficeCommandLine(given.at(2));
    arguments << QStringLiteral("--convert-to") << given.at(3) << QStringLiteral("--outdir")
              << given.at(4);
    arguments += given.mid(5);
    QProcess office;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    office.setProcessEnvironment(environment);
    office.setProcessChannelMode(QProcess::ForwardedChannels);
    office.start(given.at(1), arguments);
    if (!office.waitForFinished(-1)) {
        std::fprintf(stderr, "office_convert: %s\n", qPrintable(office.errorString()));
        return 1;
    }
    return office.exitStatus() == QProcess::NormalExit ? office.exitCode() : 1;
}
