// The facts of the bill's header above its lines: the advance it closes, the issue date,
// the buyer and cost centre, the referent document and the promotions on its lines. Each
// row only while its fact is present.
#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

// One fact: the label at the start and the value at the end, the value below the label when
// both do not fit on one line.
class InfoItem : public QWidget
{
    Q_OBJECT
public:
    InfoItem(const QString &label, const QString &value, QWidget *parent = nullptr);
    QString label() const;
    QString value() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_layout;
    QLabel *m_label;
    QLabel *m_value;
};

class InvoiceTopInfo : public QWidget
{
    Q_OBJECT
public:
    explicit InvoiceTopInfo(QWidget *parent = nullptr);

    // "label|value" per row shown, in order.
    QStringList rows() const;

private:
    void rebuild();

    QVBoxLayout *m_column;
    QString m_shown; // what the rows were built from, so an unchanged header is left alone
    bool m_built = false;
};
