/*
 * Builds a fixed-width text with a link to the terms page and one accept button below it. The link
 * opens the page and leaves the dialog as it is; the button only emits acceptRequested(), so the
 * receiver decides when the dialog closes.
 */
#include "ui/dialogs/terms_dialog.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "ui/utils/help_navigation.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QVBoxLayout>

TermsDialog::TermsDialog(QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("termsDialog"));
    setUserClosable(false);
    setTitle(l10n::tr(QStringLiteral("termsOfUseTitle")));

    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("termsText"));
    text->setFixedWidth(400);
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    // The label renders rich text, so the translations are escaped and only the markup written
    // here takes effect. The href is a mere marker: the handler ignores it and builds the address
    // at the click.
    text->setText(l10n::tr(QStringLiteral("termsOfUseInfo")).toHtmlEscaped() + QLatin1String(" <a href=\"terms\"><u>")
                  + l10n::tr(QStringLiteral("termsOfUseLink")).toHtmlEscaped() + QLatin1String("</u></a>"));
    connect(text, &QLabel::linkActivated, this, [](const QString &) {
        const QString address = EnvConfig::valueOr(QStringLiteral("MW_DOC_URL"), QString())
                                + QStringLiteral("uslovi-koriscenja.html");
        async::startDetached(helpNavigation(address), "intro: open the terms of use");
    });
    body()->addWidget(text);
    body()->addSpacing(16);

    m_accept = new KitButton(l10n::tr(QStringLiteral("termsOfUseButton")), this);
    m_accept->setObjectName(QStringLiteral("termsAccept"));
    m_accept->setMinimumHeight(50);
    connect(m_accept, &QPushButton::clicked, this, &TermsDialog::acceptRequested);
    body()->addWidget(m_accept);
}
