/*
 * Shows a message with three action buttons and passes each click to a callback from the caller.
 * An action click runs only its callback and leaves the dialog open, while the close mark rejects
 * the dialog itself. The constructor builds all parts once and keeps the action buttons in
 * m_buttons, through which resizeEvent() makes their width follow the box. The box's own width
 * comes from widthFor(), used by preferredSizeFor().
 */
#include "ui/dialogs/populate_category_dialog.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kButtonInset = 48; // the buttons are this much narrower than the box
constexpr int kButtonHeight = 44;
constexpr int kButtonGap = 8;
constexpr int kIcon = 20;
constexpr int kPadding = 24;
const QColor kDeleteRed(0xF4, 0x43, 0x36);

// The round close mark at the top-right corner.
class CloseMark : public QToolButton
{
public:
    // The clickable area takes the minimum touch size, while the circle painted inside it stays 32
    // across.
    explicit CloseMark(QWidget *parent)
        : QToolButton(parent)
    {
        setFixedSize(kit::kMinTouch, kit::kMinTouch);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base class is not called, so the style's own button frame does not appear; the pressed
    // state shows only as a darker circle.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF circle(0, 0, 32, 32);
        circle.moveCenter(QRectF(rect()).center());
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? kit::primary(this).darker(120) : kit::primary(this));
        p.drawEllipse(circle);
        QRect mark(0, 0, 18, 18);
        mark.moveCenter(rect().center());
        p.drawPixmap(mark, kit::iconPixmap(QStringLiteral("close"), Qt::white, 18, devicePixelRatioF()));
    }
};
} // namespace

PopulateCategoryDialog::PopulateCategoryDialog(qsizetype categories, qsizetype missing,
                                               std::function<void()> addAll,
                                               std::function<void()> addMissing,
                                               std::function<void()> deleteAll, QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("populateCategoryDialog"));
    // Only the close mark and the caller's actions close it.
    setUserClosable(false);
    setPadding(8);

    m_close = new CloseMark(this);
    m_close->setObjectName(QStringLiteral("populateClose"));
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_close);
    body()->addLayout(top);

    auto *message = new QLabel(l10n::tr(QStringLiteral("populateCategoryMessage")), this);
    message->setObjectName(QStringLiteral("populateMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setFont(kit::font(this, 16));
    // The box already pads by 8, so 24 - 8 = 16 more on each side puts the text 24 from the edge.
    message->setContentsMargins(kPadding - 8, 0, kPadding - 8, 16);
    body()->addWidget(message);

    // Adds one full row, button and gap, and returns the button so that the caller can restyle it.
    // The order of the calls is the order on screen.
    auto addButton = [this](const QString &name, const QString &text, const QString &icon,
                            std::function<void()> action, bool enabled) {
        auto *button = new KitButton(text, this);
        button->setObjectName(name);
        button->setIconName(icon);
        button->setFixedHeight(kButtonHeight);
        button->setIconSize(QSize(kIcon, kIcon));
        // A button without an action is disabled whatever the caller passes as enabled.
        button->setEnabled(enabled && bool(action));
        connect(button, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
        body()->addWidget(button, 0, Qt::AlignHCenter);
        body()->addSpacing(kButtonGap);
        m_buttons.append(button);
        return button;
    };
    const QString count = QString::number(categories);
    addButton(QStringLiteral("populateAddAll"),
              l10n::tr(QStringLiteral("addAllCategories"), {{QStringLiteral("count"), count}}),
              QStringLiteral("plus"), std::move(addAll), true);
    // With missing at 0 the button stays visible but disabled, even if an action was given.
    addButton(QStringLiteral("populateAddMissing"),
              l10n::tr(QStringLiteral("addMissingCategories"),
                       {{QStringLiteral("count"), QString::number(missing)}}),
              QStringLiteral("account_tree"), std::move(addMissing), missing >= 1);
    KitButton *remove = addButton(QStringLiteral("populateDeleteAll"),
                                  l10n::tr(QStringLiteral("deleteAllCategories")),
                                  QStringLiteral("delete"), std::move(deleteAll), true);
    remove->setFillColor(kDeleteRed);
    // The last button has already added a gap of 8, so 16 more makes 24 below it.
    body()->addSpacing(kPadding - kButtonGap);

    connect(m_close, &QToolButton::clicked, this, [this] { reject(); });
}

// The product is cut to an integer before the bounds apply: a window of 300 gives 240 and is
// raised to 280, 401 gives 320, and 600 gives 480 and is lowered to 400.
int PopulateCategoryDialog::widthFor(int windowWidth)
{
    return qBound(kMinWidth, int(windowWidth * 0.8), kMaxWidth);
}

// Only the width depends on the area; the height is what the content asks for.
std::optional<QSize> PopulateCategoryDialog::preferredSizeFor(const QSize &area) const
{
    return QSize(widthFor(area.width()), sizeHint().height());
}

void PopulateCategoryDialog::resizeEvent(QResizeEvent *event)
{
    // The buttons are centred in the layout and would otherwise keep their natural widths. A box
    // of 320 gives each 272; the lower bound of 0 covers a box narrower than the inset.
    for (KitButton *button : m_buttons)
        button->setFixedWidth(qMax(0, width() - kButtonInset));
    KitDialog::resizeEvent(event);
}
