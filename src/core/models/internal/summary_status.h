// The cash summary of the running period, with its totals per article, cashier, payment
// type and tax label. Every key is required.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/timestamp.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TotalByArticle
{
    double amount = 0;
    QString articleName;
    Json gtin; // whatever the middleware sent, null included
    double quantity = 0;
    QString taxLabel;

    static TotalByArticle fromJson(const Json &json);
    Json toJson() const;
};

struct TotalByCashier
{
    double amount = 0;
    QString name;

    static TotalByCashier fromJson(const Json &json);
    Json toJson() const;
};

struct TotalByPaymentType
{
    double amount = 0;
    QString paymentType;

    static TotalByPaymentType fromJson(const Json &json);
    Json toJson() const;
};

struct TotalByTax
{
    double amount = 0;
    QString category;
    QString label;
    double rate = 0;

    static TotalByTax fromJson(const Json &json);
    Json toJson() const;
};

struct SummaryStatus
{
    Timestamp startOfPeriod;
    double total = 0;
    QList<TotalByArticle> totalByArticle;
    QList<TotalByCashier> totalByCashier;
    QList<TotalByPaymentType> totalByPaymentType;
    QList<TotalByTax> totalByTax;
    double totalCash = 0;

    static SummaryStatus fromJson(const Json &json);
    Json toJson() const;
};

// Decodes the reply text; the top level must be an object. Throws JsonReadError.
SummaryStatus summaryStatusFromJson(const QByteArray &text);
