// The fiscal request whose outcome is not known yet, kept in the preferences store so that
// it outlives a crash or a power cut. While one is held the bill it belongs to may not be
// changed, cleared or replaced: only the journal, or the middleware's answer to the same
// request sent again, can end it.
#pragma once

#include "core/models/internal/unconfirmed_receipt.h"

#include <QObject>

#include <optional>

class Preferences;

class UnconfirmedIssuing : public QObject
{
    Q_OBJECT

public:
    // Reads what a run before this one left in the store (none: nothing is held).
    explicit UnconfirmedIssuing(Preferences *prefs, QObject *parent = nullptr);

    const std::optional<UnconfirmedReceipt> &receipt() const { return m_receipt; }
    bool isHeld() const { return m_receipt.has_value(); }
    // It was left by a run before this one and the cashier has not been told yet.
    bool leftByEarlierRun() const { return m_leftByEarlierRun; }
    void setToldAfterRestart() { m_leftByEarlierRun = false; }

    // Holds it (replacing one held before) and writes it to the store; false when the
    // store did not keep it (it is held in memory all the same). changed().
    bool hold(UnconfirmedReceipt receipt);
    // The outcome is known: forgotten here and in the store. changed() when one was held.
    void release();

Q_SIGNALS:
    void changed();

private:
    Preferences *m_prefs = nullptr;
    std::optional<UnconfirmedReceipt> m_receipt;
    bool m_leftByEarlierRun = false;
};
