/*
 * Builds a row of two tool buttons and turns a press or a menu choice into a stored preview
 * preference and a short change text. Both handlers take the same two steps: write the preference
 * if there is a state with preferences, then call the callback if one was given. They compare
 * against the orientation and layout handed to the constructor, which nothing here changes
 * afterwards, so the widget speaks for the preview it was built with.
 */
#include "ui/widgets/transactions/invoice_view_options.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "ui/utils/theme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

InvoiceViewOptions::InvoiceViewOptions(DataService *state, bool landscape, qint64 layout,
                                       std::function<void(const QString &)> onChange, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_landscape(landscape)
    , m_layout(layout)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("invoiceViewOptions"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_orientation = new QToolButton(this);
    m_orientation->setObjectName(QStringLiteral("orientationButton"));
    m_orientation->setToolTip(l10n::tr(QStringLiteral("orientation")));
    m_orientation->setIcon(theme::icon(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                                       theme::onSurface()));
    m_orientation->setMinimumSize(44, 44);
    connect(m_orientation, &QToolButton::clicked, this, &InvoiceViewOptions::toggleOrientation);
    row->addWidget(m_orientation);

    m_layoutButton = new QToolButton(this);
    m_layoutButton->setObjectName(QStringLiteral("layoutButton"));
    m_layoutButton->setToolTip(l10n::tr(QStringLiteral("invoiceLayout")));
    m_layoutButton->setIcon(theme::icon(QStringLiteral("style"), theme::onSurface()));
    m_layoutButton->setPopupMode(QToolButton::InstantPopup);
    m_layoutButton->setMinimumSize(44, 44);
    auto *menu = new QMenu(m_layoutButton);
    menu->setObjectName(QStringLiteral("menu"));
    // The layout in use is set in bold; a value other than 1 or 2 leaves both entries in normal
    // weight.
    for (qint64 n : {1, 2}) {
        QAction *entry = menu->addAction(l10n::tr(QStringLiteral("invoiceLayoutOption"), {{QStringLiteral("n"), QString::number(n)}}));
        entry->setObjectName(QStringLiteral("layoutOption%1").arg(n));
        QFont font = entry->font();
        font.setWeight(n == layout ? QFont::Bold : QFont::Normal);
        entry->setFont(font);
        connect(entry, &QAction::triggered, this, [this, n] { chooseLayout(n); });
    }
    m_layoutButton->setMenu(menu);
    row->addWidget(m_layoutButton);
}

void InvoiceViewOptions::toggleOrientation()
{
    // From a landscape preview this gives "portrait", and the callback receives
    // "orientation:portrait".
    const QString next = m_landscape ? QStringLiteral("portrait") : QStringLiteral("landscape");
    // Stored before the callback runs, so a callback that reads the preferences finds the new
    // value.
    if (m_state && m_state->prefs())
        pref::kOrientationPreview.set(*m_state->prefs(), next);
    if (m_onChange)
        m_onChange(QStringLiteral("orientation:") + next);
}

void InvoiceViewOptions::chooseLayout(qint64 layout)
{
    // Picking the layout already in use neither writes nor reports anything.
    if (layout == m_layout)
        return;
    if (m_state && m_state->prefs())
        pref::kInvoiceLayoutPreview.set(*m_state->prefs(), layout);
    if (m_onChange)
        m_onChange(QStringLiteral("layout:") + QString::number(layout));
}
