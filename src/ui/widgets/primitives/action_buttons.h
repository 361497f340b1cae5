// The confirm and cancel pair at the foot of forms and dialogs: confirm at the left edge,
// cancel at the right, each half the row less 5 pixels. Neither closes anything by itself.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class KitButton;

class ActionButtons : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::optional<QString> confirmText; // "OK", the same in every language
        std::function<void()> onConfirm;
        std::optional<QString> cancelText;  // the translation of "cancel"
        std::function<void()> onCancel;     // absent: the button is shown and does nothing
        QString confirmIcon;                // a check mark when empty
        QString cancelIcon;                 // a cross when empty
    };

    explicit ActionButtons(Options options, QWidget *parent = nullptr);

    KitButton *confirmButton() const { return m_confirm; }
    KitButton *cancelButton() const { return m_cancel; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Options m_options;
    KitButton *m_confirm;
    KitButton *m_cancel;
};
