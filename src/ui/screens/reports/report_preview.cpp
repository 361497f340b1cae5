/*
 * Shows a report that arrived as a PNG and offers the actions on it. The request body sits in a
 * shared object that save and e-mail pass on, while printing takes copies before its first wait.
 * After printing an overview the same coroutine asks about a reset and then closes the page; other
 * reports stay open.
 */
#include "ui/screens/reports/report_preview.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/async_utils.h"
#include "core/rules/report_rules.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScroller>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

KitButton *iconButton(const QString &name, const QString &icon, const QString &labelKey, QWidget *parent)
{
    auto *button = new KitButton(l10n::tr(labelKey), parent);
    button->setObjectName(name);
    button->setKind(KitButton::Kind::Text);
    button->setIconName(icon);
    return button;
}

} // namespace

// m_body is made from m_options, because the parameter has been moved from by then. This relies on
// m_options being declared before m_body.
ReportPreview::ReportPreview(DataService *state, Options options, ReportUtils utils, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_body(std::make_shared<Json>(m_options.body))
    , m_utils(std::move(utils))
{
    setObjectName(QStringLiteral("reportPreview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 8, 8);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    KitButton *print = iconButton(QStringLiteral("reportPrint"), QStringLiteral("print"), QStringLiteral("printPos"), this);
    connect(print, &QPushButton::clicked, this, [this] { async::startDetached(this->print(), QStringLiteral("Report print")); });
    actions->addWidget(print);
    // Decided once, on construction: a later change of cashier does not add or remove these
    // buttons. Without a state the rule is asked about no cashier at all.
    if (report_rules::hasInvoiceToEmailRight(state ? state->cashier() : std::nullopt)) {
        KitButton *save = iconButton(QStringLiteral("reportSave"), QStringLiteral("attach_file"), QStringLiteral("save"), this);
        // Hands over the shared body itself, so the keys that saving sets in it are set in m_body
        // too.
        connect(save, &QPushButton::clicked, this, [this] {
            async::startDetached(m_utils.save(this, m_body, m_options.name), QStringLiteral("Report save"));
        });
        actions->addWidget(save);
        KitButton *email = iconButton(QStringLiteral("reportEmail"), QStringLiteral("email"), QStringLiteral("email"), this);
        connect(email, &QPushButton::clicked, this, [this] { m_utils.email(this, m_body, m_options.name); });
        actions->addWidget(email);
    }
    column->addLayout(actions);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the label grow to the size of the view, so its own alignment puts a smaller report at
    // the top centre.
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("reportImage"));
    image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPixmap pixmap;
    // Data that is not a readable PNG leaves the pixmap null, and the area under the buttons stays
    // empty.
    pixmap.loadFromData(QByteArray::fromBase64(m_options.pngBase64.toLatin1()), "PNG");
    image->setPixmap(pixmap);
    scroll->setWidget(image);
    // Lets the report be dragged with the left button pressed, not only moved by the scroll bars.
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
    column->addWidget(scroll, 1);
}

QCoro::Task<> ReportPreview::print()
{
    QPointer<ReportPreview> self(this);
    // This copy and the three below live in the coroutine, so printing can go on when the page is
    // closed during the wait.
    const ReportUtils utils = m_utils;
    const Json body = *m_body;
    const QString name = m_options.name;
    const QString png = m_options.pngBase64;
    LoadingOverlay overlay = LoadingOverlay::of(this);
    overlay.show();
    // With a PNG given, printReport sends that picture as it is, except on a cloud USB or PDF
    // printer, for which it fetches a document. It shows its failures itself instead of throwing
    // them, so the overlay is hidden either way.
    co_await utils.printReport(this, body, name, png);
    overlay.hide();
    // The order matters: m_options is a member and may be read only once the page is known to
    // exist.
    if (!self || !m_options.isOverview)
        co_return;
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        co_return;
    UiBridge::Question question;
    question.text = l10n::tr(QStringLiteral("confirmReset"));
    const bool reset = co_await ui->askYesNo(question);
    if (reset) {
        // The same call as action 3 of ReportUtils::actionsHandler; true is what action 4, the
        // cash reset, passes.
        const bool done = co_await PosMwUtils::deleteSummary(false);
        if (done)
            ui->toast(l10n::tr(QStringLiteral("overviewReset")), UiBridge::ToastKind::Success);
        else
            ui->toast(l10n::tr(QStringLiteral("genericError")));
    }
    // Reached by overviews only, whether the answer was yes or no and whether or not the reset
    // worked. The page may have gone while the question was open.
    if (self)
        report_output::closeHolder(self);
}
