/*
 * Builds the frame around a document: a title bar with a back button and up to two menus, then an
 * optional section, then the document itself. The constructor fills the bar and the column from
 * the options, and the derived viewer adds its document afterwards through setDocumentWidget, so
 * the order of the calls is the order on screen. Menu choices are only passed on to the opener's
 * handlers, which may be absent.
 */
#include "ui/screens/document_view_page.h"

#include "ui/layouts/adaptive_layout_route.h"
#include "core/localization/localization.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/app_bar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *menuButton(const QString &iconName, const QString &tipKey, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(theme::kTouchTarget, theme::kTouchTarget);
    button->setIcon(theme::icon(iconName, theme::onSurface()));
    button->setToolTip(l10n::tr(tipKey));
    button->setAccessibleName(button->toolTip());
    // The menu opens under the button (not through setMenu, which draws an arrow).
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("menu"));
    // The menu's width is measured at the click, when its entries are in place, and its right edge
    // is lined up with the button's: a button 48 wide and a menu 200 wide give x = -152 from the
    // button's left edge.
    QObject::connect(button, &QToolButton::clicked, menu, [button, menu] {
        const QPoint below = button->mapToGlobal(QPoint(button->width() - menu->sizeHint().width(), button->height()));
        menu->popup(below);
    });
    return button;
}

} // namespace

// The parameter is moved into m_options, which is declared before m_appBar and so is ready first;
// the title therefore has to be read from m_options, not from the emptied parameter.
DocumentViewPage::DocumentViewPage(DocumentViewOptions options, bool withAttachments, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_appBar(new AppBar(m_options.title, this))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_appBar->setObjectName(QStringLiteral("documentAppBar"));
    m_appBar->setLeading(AdaptiveLayoutRoute::isLarge() ? static_cast<QWidget *>(AdaptiveLayoutRoute::backButton(m_appBar))
                                                        : AppBar::routeBackButton(m_appBar));
    m_column->addWidget(m_appBar);

    if (withAttachments && m_options.attachments && !m_options.attachments->isEmpty()) {
        m_attachmentsButton = menuButton(QStringLiteral("attach"), QStringLiteral("attachments"), m_appBar);
        m_attachmentsButton->setObjectName(QStringLiteral("attachmentsMenu"));
        QMenu *menu = m_attachmentsButton->findChild<QMenu *>(QStringLiteral("menu"));
        const auto &list = *m_options.attachments;
        // The handler gets the place in the list, not the id, since an id may be null or empty. A
        // list of "A1" and null shows "A1" and the translated "document", reporting 0 and 1.
        for (int i = 0; i < list.size(); ++i) {
            const QString label = list[i].value_or(QString()).isEmpty() ? l10n::tr(QStringLiteral("document"))
                                                                        : *list[i];
            QAction *item = menu->addAction(label);
            connect(item, &QAction::triggered, this, [this, i] { onSelectedAttachment(i); });
        }
        m_appBar->addAction(m_attachmentsButton);
    }
    m_appBar->addActionSpacing(15);
    if (m_options.action)
        m_appBar->addAction(m_options.action);
    if (!m_options.options.isEmpty()) {
        m_optionsButton = menuButton(QStringLiteral("more"), QStringLiteral("moreActions"), m_appBar);
        m_optionsButton->setObjectName(QStringLiteral("optionsMenu"));
        QMenu *menu = m_optionsButton->findChild<QMenu *>(QStringLiteral("menu"));
        for (const auto &[key, label] : m_options.options) {
            QAction *item = menu->addAction(label);
            item->setData(key);
            // The key is copied into the handler by an init-capture, because it has to outlive
            // this loop and a structured binding cannot be captured by plain name in C++17.
            connect(item, &QAction::triggered, this, [this, key = key] {
                if (m_options.onOptionSelected)
                    m_options.onOptionSelected(key, this);
            });
        }
        m_appBar->addAction(m_optionsButton);
    }
    // The actions end 25 from the right edge.
    m_appBar->actionsRow()->setContentsMargins(0, 0, 17, 0);

    if (m_options.sentEmailsSection) {
        m_options.sentEmailsSection->setParent(this);
        m_column->addWidget(m_options.sentEmailsSection);
    }
}

// Appends below what the constructor added, with the column's only stretch. A second call would
// not replace the first document but put another one under it.
void DocumentViewPage::setDocumentWidget(QWidget *document)
{
    document->setParent(this);
    m_column->addWidget(document, 1);
}

void DocumentViewPage::onSelectedAttachment(int index)
{
    if (m_options.onAttachmentSelected)
        m_options.onAttachmentSelected(index);
}
