/*
 * Shows one of two bundled Markdown documents, chosen from the interface's locale key at the
 * moment the widget is built.
 */
#include "ui/screens/settings/warranty_card.h"

#include "core/localization/locales.h"
#include "core/localization/localization.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

QString WarrantyCard::documentFor(const QString &localeKey)
{
    // A key that matches no locale leaves this empty, and the Latin document is used.
    const std::optional<LocaleId> locale = locales::localeForKey(localeKey);
    const bool cyrillic = locale && locale->script == u"Cyrl";
    return cyrillic ? QStringLiteral(":/assets/docs/warranty_card_cyrl.md")
                    : QStringLiteral(":/assets/docs/warranty_card_latn.md");
}

WarrantyCard::WarrantyCard(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("warrantyCardText"));
    text->setTextFormat(Qt::MarkdownText);
    text->setWordWrap(true);
    // The text can be neither selected nor its links followed.
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    QFile file(documentFor(Localization::instance()->localeKey()));
    // If the resource does not open, the label just stays empty.
    if (file.open(QIODevice::ReadOnly))
        text->setText(QString::fromUtf8(file.readAll()));
    column->addWidget(text);
    column->addStretch(1);
}
