#include "support/test_standin.h"

TestShopStandin::TestShopStandin(QObject *parent)
    : MwStandin(fixturePath(), parent)
{}

QString TestShopStandin::fixturePath()
{
    return QStringLiteral(":/tests/fixtures/test_shop.json");
}
