/*
 * Keeps at most one unconfirmed receipt in memory and mirrors it as a JSON object in the
 * preferences. The constructor restores it, hold writes it and release removes it; the last two
 * signal after both places are dealt with.
 */
#include "core/services/unconfirmed_issuing.h"

#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnconfirmed, "esir.issuing")

UnconfirmedIssuing::UnconfirmedIssuing(Preferences *prefs, QObject *parent)
    : QObject(parent), m_prefs(prefs)
{
    if (!m_prefs)
        return;
    const std::optional<Json> stored = pref::kUnconfirmedReceipt.object(*m_prefs);
    if (!stored) {
        // No object comes back for a missing key as well as for an unreadable value; only the
        // second is worth a warning.
        if (m_prefs->containsKey(pref::kUnconfirmedReceipt.name()))
            qCWarning(lcUnconfirmed) << "The stored unconfirmed receipt cannot be read; it is kept as it is";
        return;
    }
    try {
        m_receipt = UnconfirmedReceipt::fromJson(*stored);
        // Stays false when fromJson throws, as the line before is then left early.
        m_leftByEarlierRun = true;
    } catch (const std::exception &error) {
        qCWarning(lcUnconfirmed) << "The stored unconfirmed receipt cannot be read:" << error.what();
    }
}

bool UnconfirmedIssuing::hold(UnconfirmedReceipt receipt)
{
    m_receipt = std::move(receipt);
    const bool stored = m_prefs && pref::kUnconfirmedReceipt.setObject(*m_prefs, m_receipt->toJson());
    if (!stored)
        qCWarning(lcUnconfirmed) << "The unconfirmed receipt could not be stored; it is held in memory only";
    Q_EMIT changed();
    return stored;
}

void UnconfirmedIssuing::release()
{
    // A repeated release changes nothing and sends no signal.
    if (!m_receipt)
        return;
    m_receipt.reset();
    m_leftByEarlierRun = false;
    if (m_prefs)
        pref::kUnconfirmedReceipt.remove(*m_prefs);
    Q_EMIT changed();
}
