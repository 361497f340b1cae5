#include "mw_standin.h"

MwStandin::MwStandin(QObject *parent)
    : QObject(parent)
{}
