// The cash-register keypad's pending values (quantity, price, discount for the next line)
// with the texts of the line last added, and whether the keypad holds the keyboard. Every
// way of adding an article reads the pending values; this part tells its own listeners
// when they change, so nobody has to poke the whole state after setting them.
#pragma once

#include "core/models/internal/legacy_input_data.h"

#include <QObject>

class KeypadPending : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const LegacyInputData &values() const { return m_values; }
    // changed() when they differ from the ones held.
    void set(LegacyInputData values);

    // The keypad holds the keyboard (a search field may borrow it).
    bool focus() const { return m_focus; }
    // focusChanged() when it differs.
    void setFocus(bool focus);

Q_SIGNALS:
    void changed();
    void focusChanged(bool focus);

private:
    LegacyInputData m_values;
    bool m_focus = true;
};
