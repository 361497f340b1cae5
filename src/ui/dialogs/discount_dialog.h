// One discount percentage for the whole bill: every line gets it and so do lines added later.
// The openers check the right; this page checks only the value.
#pragma once

#include <QPointer>
#include <QWidget>

class DataService;
class QLineEdit;

class DiscountDialog : public QWidget
{
    Q_OBJECT
public:
    explicit DiscountDialog(DataService *data, QWidget *parent = nullptr);

    // Confirm: a value from 0 up to below 100 is applied to the bill and the page closes;
    // anything else is refused with a toast and nothing changes.
    void setData();
    // The second button: back to "0,00", the page stays open.
    void cleanForm();

    QString text() const;

    // Objects: the field "discountField", "discountPlus", "discountMinus", the presets
    // "discountPreset<n>", the buttons "discountConfirm" and "discountReset".

Q_SIGNALS:
    void applied();

private:
    void setText(const QString &text);

    QPointer<DataService> m_data;
    QLineEdit *m_field;
};

// Opens the dialog as a sheet (or in the pane) with its help anchor.
void openDiscountDialog(QWidget *context, DataService *data);
