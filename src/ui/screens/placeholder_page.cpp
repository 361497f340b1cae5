#include "ui/screens/placeholder_page.h"

#include "ui/widgets/primitives/kit_button.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "ui/screens/screen_factories.h"
#include "ui/utils/theme.h"
#include "ui/widgets/shell/app_bar.h"
#include "ui/widgets/shell/my_navigation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The session step that follows a session screen.
QString nextSessionRoute(const QString &screen)
{
    if (screen == screens::kIntroPage)
        return QStringLiteral("login");
    if (screen == screens::kLogin || screen == screens::kCardPin)
        return QStringLiteral("loading");
    if (screen == screens::kLoader)
        return QStringLiteral("");
    // The dash marks a screen with no following step. The constructor compares against this exact
    // text, so it must not become the name of a real route.
    return QStringLiteral("-");
}

} // namespace

PlaceholderPage::PlaceholderPage(const QString &screen, const QString &titleKey, int ownBottomBarIndex,
                                 QWidget *parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("placeholder-") + screen);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const bool sessionStep = nextSessionRoute(screen) != QStringLiteral("-");
    const bool menuBody = screen == screens::kHomePage || screen == screens::kStandardLayout;
    // These two screens get no title bar of their own; their title still appears in the body.
    if (!menuBody) {
        auto *bar = new AppBar(l10n::tr(titleKey), this);
        column->addWidget(bar);
    }

    auto *body = new QWidget(this);
    auto *inner = new QVBoxLayout(body);
    inner->setAlignment(Qt::AlignCenter);
    inner->setSpacing(16);
    auto *title = new QLabel(l10n::tr(titleKey), body);
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto *name = new QLabel(screen, body);
    name->setObjectName(QStringLiteral("screenName"));
    name->setAlignment(Qt::AlignCenter);
    QPalette muted = name->palette();
    muted.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    name->setPalette(muted);
    inner->addWidget(title);
    inner->addWidget(name);
    if (sessionStep) {
        auto *next = new KitButton(l10n::tr(QStringLiteral("continue")), body);
            next->setMinimumWidth(200);
        const QString route = nextSessionRoute(screen);
        // The route is captured by value because the click comes long after the constructor's
        // local is gone. Without a root navigator the click does nothing.
        connect(next, &QPushButton::clicked, this, [route] {
            if (Navigator *navigator = Navigator::root())
                navigator->pushReplacementNamed(route);
        });
        inner->addWidget(next, 0, Qt::AlignHCenter);
    }
    column->addWidget(body, 1);

    // Zero is a valid index, so only a negative one leaves the bottom bar out.
    if (ownBottomBarIndex >= 0)
        column->addWidget(new MyNavigation(ownBottomBarIndex, {}, this));
}
