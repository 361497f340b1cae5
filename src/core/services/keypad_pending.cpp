/*
 * Both setters store before they emit, and an equal value emits nothing, which stops signal loops.
 */
#include "core/services/keypad_pending.h"

void KeypadPending::set(LegacyInputData values)
{
    if (values == m_values)
        return;
    m_values = std::move(values);
    Q_EMIT changed();
}

void KeypadPending::setFocus(bool focus)
{
    if (focus == m_focus)
        return;
    m_focus = focus;
    Q_EMIT focusChanged(m_focus);
}
