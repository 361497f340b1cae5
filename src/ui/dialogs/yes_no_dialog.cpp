/*
 * Lays out an optional header, the question, optional content and a wrapping row of buttons, with
 * defaults for the options left unset. Each click handler first checks m_pressed and then calls
 * markPressed(), which locks the whole row. The handlers differ in what follows: confirm normally
 * closes before its callback, cancel closes after it, and an extra choice leaves closing to its
 * action. sizeHint() derives the width from the number of buttons.
 */
#include "ui/dialogs/yes_no_dialog.h"

#include "core/localization/localization.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/flow_layout.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kButtonGap = 5;
constexpr int kPadding = 24;
} // namespace

// m_confirm reads m_options, so m_options must stay declared before it in the class. The parameter
// has been moved from by then, and the body uses the member only.
YesNoDialog::YesNoDialog(Options options, QWidget *parent)
    : KitDialog(parent)
    , m_options(std::move(options))
    , m_text(new QLabel(this))
    , m_confirm(new KitButton(m_options.confirmText.value_or(l10n::tr(QStringLiteral("confirm"))),
                              this))
{
    QVBoxLayout *column = body();
    if (m_options.header) {
        column->addWidget(m_options.header);
        column->addSpacing(12);
    }

    m_text->setObjectName(QStringLiteral("yesNoText"));
    m_text->setText(m_options.text.value_or(l10n::tr(QStringLiteral("areYouSure"))));
    m_text->setWordWrap(true);
    m_text->setFont(m_options.textStyle.value_or(kit::font(this, 18)));
    m_text->setAlignment(m_options.textAlign.value_or(Qt::AlignLeft | Qt::AlignVCenter));
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    column->addWidget(m_text);

    if (m_options.content) {
        column->addSpacing(24);
        column->addWidget(m_options.content);
    }
    column->addSpacing(24);

    // Every button is as wide as asked; the 30-pixel height of old made too small a target.
    const QSize buttonSize(m_options.buttonWidth, kit::kMinTouch);
    auto *row = new FlowLayout(nullptr, kButtonGap, kButtonGap);
    column->addLayout(row);

    m_confirm->setObjectName(QStringLiteral("yesNoConfirm"));
    m_confirm->setIconName(m_options.confirmIcon.isEmpty() ? QStringLiteral("check")
                                                           : m_options.confirmIcon);
    m_confirm->setFixedSize(buttonSize);
    // Enter confirms, as the focused button or as the dialog's default.
    m_confirm->setAutoDefault(true);
    m_confirm->setDefault(true);
    row->addWidget(m_confirm);
    // The dialog is accepted before onConfirm runs, so the callback may open something else
    // without this dialog in the way. With keepOpenOnConfirm it stays open with its buttons
    // disabled, and closing it is left to the caller.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_pressed)
            return;
        markPressed();
        if (!m_options.keepOpenOnConfirm)
            accept();
        if (m_options.onConfirm)
            m_options.onConfirm();
    });

    // as_const keeps the range loop from detaching the list, which would copy it if it were
    // shared.
    for (const ExtraAction &extra : std::as_const(m_options.extraActions)) {
        auto *button = new KitButton(extra.text, this);
        button->setObjectName(QStringLiteral("yesNoExtra"));
        button->setIconName(extra.icon.isEmpty() ? QStringLiteral("check") : extra.icon);
        button->setFixedSize(buttonSize);
        button->setAutoDefault(true);
        row->addWidget(button);
        m_extras.append(button);
        const auto action = extra.action;
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (m_pressed)
                return;
            markPressed();
            if (action)
                action();
        });
    }

    if (!m_options.hideCancel) {
        m_cancel = new KitButton(m_options.cancelText.value_or(l10n::tr(QStringLiteral("back"))),
                                 this);
        m_cancel->setObjectName(QStringLiteral("yesNoCancel"));
        m_cancel->setIconName(QStringLiteral("close"));
        // Going back is the quiet choice.
        m_cancel->setKind(KitButton::Kind::Outlined);
        m_cancel->setFixedSize(buttonSize);
        m_cancel->setAutoDefault(true);
        row->addWidget(m_cancel);
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_pressed)
                return;
            markPressed();
            // Unlike confirming, the callback runs while the dialog is still open, and reject()
            // follows it.
            if (m_options.onCancel)
                m_options.onCancel();
            reject();
        });
    }
}

QList<KitButton *> YesNoDialog::buttons() const
{
    // markPressed() and sizeHint() both work from this list, so a button missing here would stay
    // enabled and would not count towards the width.
    QList<KitButton *> out{m_confirm};
    out += m_extras;
    if (m_cancel)
        out.append(m_cancel);
    return out;
}

QSize YesNoDialog::sizeHint() const
{
    // Wide enough for the buttons on one row, within reason; narrower windows wrap them.
    const qsizetype count = buttons().size();
    const int row = int(count) * m_options.buttonWidth + int(count - 1) * kButtonGap;
    // With 220-pixel buttons, one needs 268 and is raised to 360, two need 493, three need 718,
    // and four need 943 but are held to 720 and wrap.
    const int w = std::clamp(row + 2 * kPadding, 360, 720);
    QSize hint = KitDialog::sizeHint();
    hint.setWidth(w);
    // The base hint's height belongs to another width, so it is worked out again for the chosen
    // one, where text and buttons may wrap differently.
    if (hasHeightForWidth())
        hint.setHeight(heightForWidth(w));
    return hint;
}

void YesNoDialog::markPressed()
{
    m_pressed = true;
    for (KitButton *button : buttons())
        button->setEnabled(false);
}
