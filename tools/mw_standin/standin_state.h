// The stand-in's shop in memory: what the fixture seeds, and what requests change.
#pragma once

#include "standin_json.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>

// One tax label as the fiscal processor reports it.
struct StandinTaxRate
{
    QString label;
    double rate = 0;
    QString categoryName;
    qint64 categoryType = 0;
    qint64 orderId = 0;
};

struct StandinState
{
    // The parts of the fixture, in the shapes the endpoints answer with.
    Json device;          // GET device
    Json deviceStatus;    // GET device/
    Json deviceToken;     // GET device/token
    Json deviceData;      // GET device/data
    Json settings;        // GET settings
    Json users;           // cashiers; "accessRights" as JSON text, as on the wire
    Json fiscal;          // the fiscal processor's identity and where its counters start
    Json currentTaxRates; // the tax rates in force
    Json allTaxRates;
    Json messaging;       // what the WebSocket reports
    Json categories;
    Json articles;
    Json clients;
    // The catalogue's own parts (tiles, company register, images, server copies);
    // standin_catalogue.cpp seeds it from the fixture's "catalogue" on first use.
    Json catalogue;
    // Positions, promotions, cash summary, e-mail log, device actions (standin_operations.h),
    // seeded from the fixture's "operations".
    Json operations;
    // The instant-payment gateway and the card terminal (standin_gateway.cpp), the cloud
    // backups (standin_backup.cpp) and the e-documents (standin_einvoices.cpp); each is
    // set up on first use.
    Json gateway;
    Json backups;
    Json eDocuments;

    // Counters of the fiscal processor: all receipts, and per "<invoice type>/<transaction type>".
    qint64 totalCounter = 0;
    QHash<QString, qint64> typeCounters;
    // Fiscalised receipts, oldest first, as journal entries.
    QList<Json> journal;
    // How far the fiscal processor's clock is ahead of the till's (negative: behind).
    qint64 clockOffsetMs = 0;
    // Advance receipts by number: the final receipt that closed them, and the later advance
    // of the same order that continued them (standin_advances.h).
    QHash<QString, QString> advanceClosedBy;
    QHash<QString, QString> advanceContinuedBy;
    // How the next issuing requests go wrong (standin_invoices.cpp), set through the control
    // endpoint: {"scenario", "times", ...}; null when they go right.
    Json invoiceScenario;

    // Builds the state from a fixture; throws standin_json::ReadError when a required part is missing
    // or has the wrong shape.
    static StandinState fromFixture(const Json &fixture);

    // The current tax rates by label, in the fiscal processor's order.
    QList<StandinTaxRate> taxRates() const;
    std::optional<StandinTaxRate> taxRate(const QString &label) const;

    // The journal entry whose receipt has this number, or null.
    const Json *journalEntry(const QString &invoiceNumber) const;

    // The cashier with this id, or null.
    Json *user(qint64 id);
    qint64 nextUserId() const;

    // How many articles name this one as their head, and the article with this uuid (or
    // null). Both come from an index made over all articles once after each change (and
    // whenever their number moved), not from a scan per article asked for: a search or a
    // tile list of thousands would otherwise scan them all for every record it returns.
    qint64 variantsOf(const Json &uuid) const;
    const Json *articleWithUuid(const Json &uuid) const;
    // Every change of an article's head or of the list itself calls this.
    void articlesChanged() { m_articlesIndexed = false; }

private:
    void indexArticles() const;

    // By the uuid as JSON text.
    mutable std::unordered_map<std::string, qint64> m_variants;
    mutable std::unordered_map<std::string, std::size_t> m_articlePositions;
    mutable bool m_articlesIndexed = false;
    mutable std::size_t m_articlesIndexedOver = 0;
};
