/*
 * Shows a translated Markdown guide with a button below it that opens the manual's front page.
 * Links in the guide and the button both go through helpNavigation as detached tasks, so the page
 * does not wait for them.
 */
#include "ui/screens/help_page.h"

#include "ui/widgets/primitives/kit_button.h"
#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/platform/env_config.h"
#include "ui/utils/help_navigation.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/app_bar.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpPage::HelpPage(QWidget *parent)
    : QWidget(parent)
    , m_content(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("helpPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new AppBar(l10n::tr(QStringLiteral("help")), this);
    bar->setLeading(AppBar::routeBackButton(bar));
    column->addWidget(bar);

    // The guide is a translation in Markdown; links go to the manual in the browser.
    m_content->setOpenLinks(false);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->document()->setDocumentMargin(20);
    m_content->setMarkdown(l10n::tr(QStringLiteral("helpPageText")));
    kit::enableKineticScroll(m_content);
    // QTextBrowser still emits this signal with openLinks off, but no longer navigates itself, so
    // the guide stays in place when a link is clicked.
    connect(m_content, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        async::startDetached(helpNavigation(url.toString()), QStringLiteral("Help link"));
    });
    column->addWidget(m_content, 1);

    auto *open = new KitButton(l10n::tr(QStringLiteral("helpOpenManual")), this);
    // The manual's front page; without a manual address there is nothing to open.
    const QString manual = EnvConfig::isLoaded() ? EnvConfig::valueOr(QStringLiteral("MW_DOC_URL"), QString())
                                                 : QString();
    // The test is case-sensitive and is made once, from the configuration as loaded when the page
    // is built; an address set later does not bring the button back.
    open->setVisible(manual.startsWith(QLatin1String("http://")) || manual.startsWith(QLatin1String("https://")));
    connect(open, &QPushButton::clicked, this, [manual] {
        // The address is joined as it stands and so needs a closing slash: one ending in "manual/"
        // leads to "manual/index.html", one ending in "manual" to "manualindex.html".
        async::startDetached(helpNavigation(manual + QStringLiteral("index.html")), QStringLiteral("Help"));
    });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 8, 20, 20);
    row->addWidget(open);
    row->addStretch(1);
    column->addLayout(row);
}
