// A read-only form field whose tap asks a picker for a date and writes it back formatted.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class FieldFrame;
class QLineEdit;

class DateTimeField : public QWidget
{
    Q_OBJECT
public:
    // From the context and the current value (absent when empty or unreadable) to the
    // chosen value, or nothing.
    using Picker = std::function<QCoro::Task<std::optional<QDateTime>>(
        QWidget *context, std::optional<QDateTime> current)>;
    using Validator = std::function<std::optional<QString>(const QString &)>;

    struct Options
    {
        QString format = QStringLiteral("dd.MM.yyyy"); // a pattern of the number and date texts
        QString label;
        QString hint;
        QString prefixIcon = QStringLiteral("date_range");
        Picker picker;
        Validator validator;
    };

    DateTimeField(QLineEdit *controller, Options options, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    FieldFrame *frame() const { return m_frame; }
    // The field's value read with the format; absent when empty or unreadable.
    std::optional<QDateTime> currentValue() const;
    // The tap: asks the picker and writes its answer.
    QCoro::Task<> pick();
    bool validate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_field;
    Options m_options;
    FieldFrame *m_frame;
    bool m_picking = false;
};
