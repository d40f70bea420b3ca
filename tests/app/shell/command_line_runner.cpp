// The application's whole start with one command more, "sonda", for tst_command_line: the command
// prints the class of the application object it runs on and the arguments it was given.
#include "app/shell/app_setup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    const vek::app::Subcommand probe{
        QStringLiteral("sonda"), QStringLiteral("Diz em que aplicação roda."), [](const QStringList &arguments) {
            const QObject *application = QCoreApplication::instance();
            std::printf("%s %s\n", application ? application->metaObject()->className() : "nenhuma",
                        qPrintable(arguments.join(QLatin1Char(' '))));
            return 7;
        }};
    return vek::app::runApplication(argc, argv, {}, {probe});
}
