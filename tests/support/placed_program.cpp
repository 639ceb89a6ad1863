/*
 * Finds a program built beside the running test and makes it startable from another folder, ending
 * the run when it was never built.
 */
#include "placed_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace vellidor::test {

QString place_program(const QString& folder, const QString& name) {
    const QString built = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (!QFile::exists(built)) qFatal("the program is not built: %s", qPrintable(built));
    const QString program = QDir(folder).filePath(name);
    // A hard link cannot cross file systems, hence the copy.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) != 0) {
        QFile::copy(built, program);
        QFile::setPermissions(program, QFile::permissions(built));
    }
    return program;
}

}  // namespace vellidor::test
