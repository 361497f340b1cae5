#include "mw_standin.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    MwStandin standin;
    return 0;
}
