/*
 * Keeps one actions factory for the whole program in a function-local static, created at first
 * use.
 */
#include "ui/screens/bill/bill_actions.h"

namespace bill_panel {

namespace {

ActionsFactory &installed()
{
    static ActionsFactory factory;
    return factory;
}

} // namespace

ActionsFactory actionsFactory()
{
    return installed();
}

void setActionsFactory(ActionsFactory factory)
{
    installed() = std::move(factory);
}

} // namespace bill_panel
