// The warranty card of the two device models that come with one: a Markdown document in
// Cyrillic under a Cyrillic interface, in Latin script otherwise.
#pragma once

#include <QString>
#include <QWidget>

class WarrantyCard : public QWidget
{
    Q_OBJECT
public:
    // Object: "warrantyCardText".
    explicit WarrantyCard(QWidget *parent = nullptr);

    // The resource of the document for an interface locale key ("sr-Cyrl-RS", "en-US").
    static QString documentFor(const QString &localeKey);
};
