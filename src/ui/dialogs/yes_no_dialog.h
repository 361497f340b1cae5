// The confirmation dialog: a question, optional header and content, and its buttons
// (confirm, any extra choices, cancel). The first press of any button disables them all for
// the rest of the dialog's life, so no action can run twice.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <QFont>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class KitButton;

class YesNoDialog : public KitDialog
{
    Q_OBJECT
public:
    struct ExtraAction
    {
        QString text;                 // "" when absent
        QString icon;                 // a check mark when empty
        std::function<void()> action; // may be absent; it closes the dialog when it should
    };

    struct Options
    {
        QWidget *header = nullptr;            // shown above the text
        std::optional<QString> text;          // the translation of "areYouSure"
        std::optional<Qt::Alignment> textAlign;
        std::optional<QFont> textStyle;
        QWidget *content = nullptr;           // 24 pixels below the text
        std::optional<QString> confirmText;   // the translation of "confirm"
        QString confirmIcon;                  // a check mark when empty
        std::function<void()> onConfirm;
        bool keepOpenOnConfirm = false;
        QList<ExtraAction> extraActions;
        std::optional<QString> cancelText;    // the translation of "back"
        std::function<void()> onCancel;
        bool hideCancel = false;
        int buttonWidth = 220;
    };

    // The text is the label "yesNoText"; the buttons are "yesNoConfirm", "yesNoExtra" (each
    // extra choice, in order) and "yesNoCancel".
    explicit YesNoDialog(Options options, QWidget *parent = nullptr);

    QSize sizeHint() const override;

private:
    // In their order on screen.
    QList<KitButton *> buttons() const;
    void markPressed();

    Options m_options;
    class QLabel *m_text;
    KitButton *m_confirm;
    KitButton *m_cancel = nullptr;
    QList<KitButton *> m_extras;
    bool m_pressed = false;
};
