/*
 * Builds form rows as plain widgets in a column and, for RowsPage, replaces the whole column
 * whenever the form is refreshed. refresh() queues build(), which deletes the old content, checks
 * the right and hands a SettingsRows on the new column to buildRows(). The rows' callbacks are
 * queued with the rows' parent as context, so a call still waiting when that parent is deleted is
 * dropped. The free functions at the end close a page and report results.
 */
#include "ui/widgets/settings/settings_rows.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 52;

QLabel *title(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(l10n::tr(key), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

SettingsRows::SettingsRows(QWidget *parent, QVBoxLayout *column) : m_parent(parent), m_column(column) {}

QCheckBox *SettingsRows::addSwitch(const QString &key, bool on, std::function<void(bool)> onChange,
                                   bool enabled)
{
    return addSwitchText(QStringLiteral("switch_") + key, l10n::tr(key), on, std::move(onChange), enabled);
}

QCheckBox *SettingsRows::addSwitchText(const QString &objectName, const QString &text, bool on,
                                       std::function<void(bool)> onChange, bool enabled)
{
    auto *row = new QWidget(m_parent);
    row->setMinimumHeight(kRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text, row);
    label->setWordWrap(true);
    label->setEnabled(enabled);
    layout->addWidget(label, 1);
    auto *box = new QCheckBox(row);
    box->setObjectName(objectName);
    // The text sits in a label of its own, so the box has to be given it for screen readers.
    box->setAccessibleName(label->text());
    box->setChecked(on);
    box->setEnabled(enabled);
    box->setMinimumSize(44, 44);
    layout->addWidget(box);
    // Connected after setChecked(), so that showing the initial value does not count as a change.
    QObject::connect(box, &QCheckBox::toggled, m_parent, std::move(onChange), Qt::QueuedConnection);
    m_column->addWidget(row);
    return box;
}

QComboBox *SettingsRows::addChoice(const QString &key, const QStringList &values,
                                   const QString &labelPrefix, const QString &current,
                                   std::function<void(const QString &)> onPick)
{
    auto *row = new QWidget(m_parent);
    row->setMinimumHeight(kRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title(key, row), 1);
    auto *combo = new QComboBox(row);
    combo->setObjectName(QStringLiteral("choice_") + key);
    combo->setMinimumHeight(44);
    for (const QString &value : values)
        combo->addItem(labelPrefix.isEmpty() ? value : l10n::tr(labelPrefix + value), value);
    // A current value that is not in the list gives -1, which selects nothing; with the values "a"
    // and "b" and current "b" it is 1.
    combo->setCurrentIndex(int(values.indexOf(current)));
    layout->addWidget(combo);
    // activated comes only from a user's pick, so the setCurrentIndex() above does not call
    // onPick. The comparison is with the value the row was built with, so the form has to rebuild
    // its rows after a pick for the next one to be judged correctly.
    QObject::connect(combo, &QComboBox::activated, m_parent,
                     [combo, current, pick = std::move(onPick)](int index) {
                         const QString value = combo->itemData(index).toString();
                         if (value != current)
                             pick(value);
                     },
                     Qt::QueuedConnection);
    m_column->addWidget(row);
    return combo;
}

QPushButton *SettingsRows::addAction(const QString &key, std::function<void()> onTap,
                                     const QString &subtitle)
{
    auto *button = new QCommandLinkButton(l10n::tr(key), subtitle, m_parent);
    button->setObjectName(QStringLiteral("row_") + key);
    button->setIcon(QIcon());
    button->setMinimumHeight(kRowHeight);
    QObject::connect(button, &QPushButton::clicked, m_parent, std::move(onTap), Qt::QueuedConnection);
    m_column->addWidget(button);
    return button;
}

void SettingsRows::addWidget(QWidget *widget)
{
    // The rows' parent becomes the owner, so in a RowsPage the widget is deleted at the next build
    // and has to be created again in buildRows().
    widget->setParent(m_parent);
    m_column->addWidget(widget);
}

void SettingsRows::addHeading(const QString &key)
{
    m_column->addWidget(settings_rows::heading(l10n::tr(key), m_parent));
}

void SettingsRows::addNote(const QString &key)
{
    QLabel *label = title(key, m_parent);
    label->setText(QStringLiteral("• ") + label->text());
    m_column->addWidget(label);
}

void SettingsRows::addSpacing(int pixels)
{
    m_column->addSpacing(pixels);
}

RowsPage::RowsPage(DataService *data, QWidget *parent) : QWidget(parent), m_data(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
}

bool RowsPage::allowed() const
{
    if (!m_data || !m_data->cashier())
        return false;
    const std::optional<std::pair<QString, QString>> right = requiredRight();
    return !right || m_data->cashierHasRights(right->first, right->second);
}

void RowsPage::refresh()
{
    // Several calls before the queued build runs lead to one build: the first sets m_pending and
    // the others return here.
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
}

void RowsPage::build()
{
    // Cleared first, so a refresh() called from buildRows() or from a slot on rebuilt() queues
    // another build instead of being lost.
    m_pending = false;
    // Deletes the rows and their layout at once, so build() must not run inside a signal of one of
    // those rows; refresh() is the way from there. On the first build the pointer is null, which
    // delete accepts.
    delete m_content;
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (allowed()) {
        // rows lives only until buildRows() returns, so a callback must not keep a reference to
        // it.
        SettingsRows rows(m_content, column);
        buildRows(rows);
    } else {
        auto *notice = new QLabel(l10n::tr(QStringLiteral("settingsNotAllowed")), m_content);
        notice->setObjectName(QStringLiteral("settingsNotAllowed"));
        notice->setWordWrap(true);
        column->addWidget(notice);
    }
    // Takes the spare height, which keeps the rows at the top.
    column->addStretch(1);
    // The cast holds because the constructor installs a QVBoxLayout; a subclass must not replace
    // it.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_content);
    Q_EMIT rebuilt();
}

namespace settings_rows {

QLabel *heading(const QString &text, QWidget *parent, qreal scale)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setBold(true);
    // Scales the label's own size: 10 points at 1.2 become 12.
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

// An enclosing modal layer is tried first, then a pane; a page in neither stays as it is.
void closeOwnPage(QWidget *page)
{
    if (ModalLayer *layer = ModalLayer::enclosing(page))
        layer->dismiss();
    else if (AdaptiveLayoutRoute::isInsidePane(page))
        AdaptiveLayoutRoute::pop(page);
}

void alertError(const QString &messageKey, const QString &details)
{
    UiBridge *ui = UiBridge::instance();
    if (!ui)
        return;
    UiBridge::Alert alert;
    alert.message = l10n::tr(messageKey);
    alert.title = l10n::tr(QStringLiteral("error"));
    if (!details.isEmpty())
        alert.details = details;
    // Not awaited, so the caller goes on while the alert is open.
    async::startDetached(ui->alert(alert), QStringLiteral("settings error"));
}

void toast(const QString &key, bool success)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(l10n::tr(key), success ? UiBridge::ToastKind::Success : UiBridge::ToastKind::Error);
}

} // namespace settings_rows
