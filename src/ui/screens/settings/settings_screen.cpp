/*
 * Builds the settings page from a tree of sections and rebuilds it whole when the cashier or the
 * layout size changes. On a small layout a section is a block that unfolds in place; on a large
 * one it is a row that opens a page, and sections marked as other are pooled into one extra row.
 * Change handlers go through refresh, which queues a single build, and build records the layout it
 * was made for so that later resizes can tell whether it still fits.
 */
#include "ui/screens/settings/settings_screen.h"

#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"
#include "core/ui_bridge.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/settings/warranty_card.h"
#include "ui/utils/help_navigation.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/help_icon.h"
#include "ui/widgets/settings/settings_rows.h"
#include "ui/widgets/shell/app_bar.h"
#include "ui/widgets/shell/my_navigation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 52;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setFixedHeight(2);
    return line;
}

// A list row: its icon and title centred on the row's height, the chevron at its end (turned
// down while an expandable block is open).
class RowButton : public QPushButton
{
public:
    RowButton(const QString &title, const QString &icon, QWidget *parent) : QPushButton(title, parent), m_icon(icon)
    {
        setMinimumHeight(kRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse shading
        // in paintEvent depends on.
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        // The 96 covers what paintEvent puts around the text: 12 + 24 + 12 before it when there is
        // an icon and 8 + 20 + 12 after it, 88 in all, with 8 to spare.
        return {fontMetrics().horizontalAdvance(text()) + 96, kRowHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = rect();
        if (isDown() || underMouse() || hasFocus()) {
            QColor shade = theme::primary();
            shade.setAlphaF(isDown() ? 0.14 : 0.06);
            painter.fillRect(area, shade);
        }
        int left = 12;
        constexpr int kIcon = 24;
        const qreal dpr = devicePixelRatioF();
        if (!m_icon.isEmpty()) {
            painter.drawPixmap(QRect(left, (area.height() - kIcon) / 2, kIcon, kIcon),
                               kit::iconPixmap(m_icon, theme::primary(), kIcon, dpr));
            left += kIcon + 12;
        }
        // Only headers made checkable by sectionBlock can turn their chevron; other rows keep it
        // pointing right.
        const bool open = isCheckable() && isChecked();
        const QPixmap chevron = kit::iconPixmap(QStringLiteral("chevron_right"), theme::iconColor(), 20, dpr);
        const QRect chevronRect(area.width() - 12 - 20, (area.height() - 20) / 2, 20, 20);
        painter.save();
        // Moves the origin to the chevron's centre so that it turns in place; the restore below
        // keeps the rotation away from the title.
        painter.translate(chevronRect.center());
        painter.rotate(open ? 90 : 0);
        painter.drawPixmap(QRect(-10, -10, 20, 20), chevron);
        painter.restore();
        painter.setFont(font());
        painter.setPen(isEnabled() ? theme::onSurface() : theme::disabledColor());
        // The title gets what lies between icon and chevron: in a row 300 wide with an icon, left
        // is 48 and the chevron starts at 268, leaving 268 - 8 - 48 = 212. Longer titles are
        // elided.
        const QRect textRect(left, 0, chevronRect.left() - 8 - left, area.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    QString m_icon;
};

QPushButton *plainRow(const QString &title, const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new RowButton(title, icon, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

SettingsScreen::SettingsScreen(DataService *data, bool showNavigation, QWidget *parent)
    : QWidget(parent), m_data(data)
{
    setObjectName(QStringLiteral("settingsScreen"));
    settings_tree::Deps deps;
    deps.data = data;
    // Captures data and not the screen, because the navigation that setAutologin starts may take
    // this screen away. The callback has to be set before sections receives deps.
    deps.autologin = [data](bool on) { setAutologin(data, on); };
    m_sections = settings_tree::sections(deps);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *bar = new AppBar(l10n::tr(QStringLiteral("settings")), this);
    bar->setLeading(nullptr);
    bar->addAction(new HelpIcon(QStringLiteral("podešavanja"), bar));
    page->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centring = new QHBoxLayout(holder);
    centring->setContentsMargins(8, 8, 8, 8);
    m_body = new QWidget(holder);
    m_body->setMaximumWidth(600);
    centring->addWidget(m_body);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    kit::enableKineticScroll(scroll);
    page->addWidget(scroll, 1);
    if (showNavigation)
        page->addWidget(new MyNavigation(4, {}, this));

    build();
    if (data) {
        connect(data->session(), &CashierSession::cashierChanged, this, &SettingsScreen::refresh);
        QPointer<SettingsScreen> self(this);
        // The lambda captures nothing and takes its values as parameters: those are copied into
        // the coroutine's frame, whereas captures would vanish with the temporary lambda at the
        // first suspension. The QPointer turns null if the screen is destroyed during the wait,
        // and the signal is then skipped.
        async::startDetached(
            [](QPointer<SettingsScreen> screen, DataService *state) -> QCoro::Task<> {
                co_await state->loadDeviceSettings();
                if (screen)
                    Q_EMIT screen->settingsLoaded();
            }(self, data),
            QStringLiteral("settings: read the middleware's settings"));
    }
    connect(AdaptiveLayoutRoute::instance(), &AdaptiveLayoutRoute::changed, this, [this] {
        if (AdaptiveLayoutRoute::isLarge() != m_builtLarge)
            refresh();
    });
}

void SettingsScreen::setAutologin(DataService *data, bool on)
{
    // Stored before the navigation: the loader and the sign-in read it.
    if (data && data->prefs() && !pref::kPrefAutologinEnabled.set(*data->prefs(), on))
        settings_rows::toast(QStringLiteral("preferenceNotSaved"));
    // Reached even when saving failed, which is only reported by the toast. Switching on leads to
    // the loading page, switching off to the login.
    if (UiBridge *ui = UiBridge::instance())
        async::startDetached(ui->openPage(on ? QStringLiteral("loading") : QStringLiteral("login")),
                             QStringLiteral("settings: sign in again"));
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Comparing with the layout last built keeps a drag of the window's edge from rebuilding at
    // every step; only crossing the size boundary does.
    if (AdaptiveLayoutRoute::isLarge() != m_builtLarge)
        refresh();
}

// Joins requests: several calls before the event loop runs again lead to one build. Queuing also
// lets the current event handler finish before build deletes the widgets it may belong to.
void SettingsScreen::refresh()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
}

settings_tree::Context SettingsScreen::context() const
{
    settings_tree::Context context;
    context.data = m_data;
    context.cloud = DataService::isCloud();
    context.model = m_data ? m_data->device()->model() : QString();
    return context;
}

// Replaces the whole content. Deleting the old holder takes its rows and their opened bodies with
// it, so on a small layout the blocks are closed again after a rebuild.
void SettingsScreen::build()
{
    // Cleared first, so that a refresh requested while building queues another build instead of
    // being dropped.
    m_pending = false;
    delete m_content;
    m_content = new QWidget(m_body);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_content);

    const settings_tree::Context now = context();
    const bool large = AdaptiveLayoutRoute::isLarge();
    // resizeEvent and the layout's changed handler compare against this value; left stale, it
    // would make them ask for a rebuild again and again.
    m_builtLarge = large;
    QList<settings_tree::Row> others;
    for (const settings_tree::Section &section : std::as_const(m_sections)) {
        if (!settings_tree::isListed(section, now))
            continue;
        if (section.other && large) {
            for (settings_tree::Row row : settings_tree::listedRows(section, now)) {
                // Works on a copy of the row, so the large-layout key never reaches m_sections and
                // a later small layout still shows the ordinary one.
                if (!row.largeKey.isEmpty())
                    row.key = row.largeKey;
                others.append(row);
            }
            continue;
        }
        column->addWidget(large ? sectionRow(section, now) : sectionBlock(section, now));
        column->addWidget(divider(m_content));
    }
    // The pooled rows come after the other sections, wherever their own sections stood in the
    // tree.
    if (!others.isEmpty()) {
        column->addWidget(othersRow(others));
        column->addWidget(divider(m_content));
    }
    QPushButton *manual = plainRow(l10n::tr(QStringLiteral("manual")), QStringLiteral("settingsRow_manual"),
                                   QStringLiteral("help"), m_content);
    connect(manual, &QPushButton::clicked, this, [] {
        async::startDetached(helpNavigation(QString()), QStringLiteral("settings: manual"));
    });
    column->addWidget(manual);
    column->addWidget(divider(m_content));
    if (settings_tree::offersWarrantyCard(now.model)) {
        QPushButton *warranty = plainRow(l10n::tr(QStringLiteral("warrantyCard")),
                                         QStringLiteral("settingsRow_warrantyCard"), QStringLiteral("check_circle"), m_content);
        connect(warranty, &QPushButton::clicked, this, [this] {
            async::startDetached(myModal(this, new WarrantyCard), QStringLiteral("settings: warranty card"));
        });
        column->addWidget(warranty);
    }
    column->addSpacing(10);
    column->addStretch(1);
    Q_EMIT rebuilt();
}

QWidget *SettingsScreen::rowButton(const settings_tree::Row &row, const QString &key, QWidget *parent)
{
    QPushButton *button = plainRow(l10n::tr(key), QStringLiteral("settingsRow_") + key, row.icon, parent);
    // The row is captured by value, as the caller's list is gone by the time of a click. The
    // queued connection opens the row after the button has finished handling that click.
    connect(button, &QPushButton::clicked, this, [row, button] { settings_tree::open(row, button); },
            Qt::QueuedConnection);
    return button;
}

// Small layout: a checkable header over a body that starts hidden. The toggle handler keeps its
// own copies of the listed rows and the content function, so it does not rely on the section
// reference later.
QWidget *SettingsScreen::sectionBlock(const settings_tree::Section &section, const settings_tree::Context &context)
{
    auto *block = new QWidget(m_content);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    QPushButton *header = plainRow(l10n::tr(section.key), QStringLiteral("settingsSection_") + section.key, QString(), block);
    header->setCheckable(true);
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    header->setFont(font);
    column->addWidget(header);
    auto *body = new QWidget(block);
    body->setObjectName(QStringLiteral("settingsBlock_") + section.key);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 0, 0);
    body->hide();
    column->addWidget(body);
    const QList<settings_tree::Row> listed = settings_tree::listedRows(section, context);
    std::function<QWidget *()> content = section.content;
    // The body is built when first opened: a closed block costs no form.
    connect(header, &QPushButton::toggled, this, [this, body, rows, listed, content](bool open) {
        // Closing only hides the body, so a later opening finds the widgets in place and does not
        // build them twice. A section with both content and rows shows the content first.
        if (open && rows->isEmpty()) {
            if (content)
                rows->addWidget(content());
            for (const settings_tree::Row &row : listed)
                rows->addWidget(rowButton(row, row.key, body));
        }
        body->setVisible(open);
        // A block opened near the bottom would open out of sight: bring its rows into view
        // once the layout has placed them.
        if (open) {
            // Using body as the timer's context cancels the call if a rebuild deletes the block
            // first. The loop climbs the parents to the nearest scroll area, so the block needs no
            // pointer to it.
            QTimer::singleShot(0, body, [body] {
                for (QWidget *up = body->parentWidget(); up; up = up->parentWidget()) {
                    if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                        scroll->ensureWidgetVisible(body, 0, 0);
                        return;
                    }
                }
            });
        }
    });
    return block;
}

// Creates the page without a parent; whoever shows it has to take it over. With largeKeys a row is
// labelled by its large key where it has one, else by its ordinary key.
QWidget *SettingsScreen::rowsPage(const QString &titleKey, const QList<settings_tree::Row> &rows, bool largeKeys)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("settingsPage_") + titleKey);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(settings_rows::heading(l10n::tr(titleKey), page));
    for (const settings_tree::Row &row : rows)
        column->addWidget(rowButton(row, largeKeys && !row.largeKey.isEmpty() ? row.largeKey : row.key, page));
    column->addStretch(1);
    return page;
}

// Large layout: the section becomes one row whose page is made afresh at each click. Here content
// replaces the list of rows, whereas sectionBlock shows both.
QWidget *SettingsScreen::sectionRow(const settings_tree::Section &section, const settings_tree::Context &context)
{
    QPushButton *button = plainRow(l10n::tr(section.key), QStringLiteral("settingsSection_") + section.key, QString(), m_content);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    const QList<settings_tree::Row> rows = settings_tree::listedRows(section, context);
    const QString key = section.key;
    const std::function<QWidget *()> content = section.content;
    const bool pane = section.largePage == settings_tree::Section::LargePage::Pane;
    connect(button, &QPushButton::clicked, this, [this, button, rows, key, content, pane] {
        QWidget *page = content ? content() : rowsPage(key, rows, false);
        // largePage picks the route: Pane pushes the page onto the adaptive layout, and other
        // values open it through myModal.
        if (pane)
            AdaptiveLayoutRoute::push(button, page);
        else
            async::startDetached(myModal(button, page), QStringLiteral("settings: ") + key);
    }, Qt::QueuedConnection);
    return button;
}

// Opens the pooled rows through myModal, whatever largePage their sections ask for.
QWidget *SettingsScreen::othersRow(const QList<settings_tree::Row> &rows)
{
    QPushButton *button = plainRow(l10n::tr(QStringLiteral("others")), QStringLiteral("settingsSection_others"), QString(), m_content);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    connect(button, &QPushButton::clicked, this, [this, button, rows] {
        // Passes false for largeKeys because build has already swapped the large keys into these
        // rows.
        async::startDetached(myModal(button, rowsPage(QStringLiteral("others"), rows, false)),
                             QStringLiteral("settings: others"));
    }, Qt::QueuedConnection);
    return button;
}
