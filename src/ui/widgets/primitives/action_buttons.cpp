/*
 * Lays out two buttons by hand instead of through a layout, so the size hints and the resize
 * handler have to agree on the same numbers. A click runs the callback kept in the options, if
 * there is one, and does nothing more.
 */
#include "ui/widgets/primitives/action_buttons.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/kit_button.h"

// The button texts are read from m_options, not from the moved-from parameter; this works because
// m_options is declared before both buttons and is therefore initialised first.
ActionButtons::ActionButtons(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_confirm(new KitButton(m_options.confirmText.value_or(QStringLiteral("OK")), this))
    , m_cancel(new KitButton(m_options.cancelText.value_or(l10n::tr(QStringLiteral("cancel"))),
                             this))
{
    m_confirm->setObjectName(QStringLiteral("actionConfirm"));
    m_cancel->setObjectName(QStringLiteral("actionCancel"));
    m_confirm->setIconName(m_options.confirmIcon.isEmpty() ? QStringLiteral("check")
                                                           : m_options.confirmIcon);
    m_cancel->setIconName(m_options.cancelIcon.isEmpty() ? QStringLiteral("close")
                                                         : m_options.cancelIcon);
    m_cancel->setKind(KitButton::Kind::Outlined);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_options.onConfirm)
            m_options.onConfirm();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_options.onCancel)
            m_options.onCancel();
    });
}

// Two buttons of 160 and the gap of 10: at width 330 resizeEvent computes 330 / 2 - 5 = 160 for
// each.
QSize ActionButtons::sizeHint() const
{
    return {2 * 160 + 10, kit::kMinTouch};
}

QSize ActionButtons::minimumSizeHint() const
{
    return {2 * kit::kMinTouch + 10, kit::kMinTouch};
}

void ActionButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each button is half the row less 5; 44 high rather than 30, to be a finger's target.
    const int w = std::max(0, width() / 2 - 5);
    // Cancel is placed from the right edge, so an odd width only widens the gap: at 331 both stay
    // 160 wide and the gap is 11.
    m_confirm->setGeometry(0, 0, w, kit::kMinTouch);
    m_cancel->setGeometry(width() - w, 0, w, kit::kMinTouch);
}
