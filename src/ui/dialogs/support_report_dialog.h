// The support report dialog: the cashier describes the problem and has the middleware back
// the device up to the cloud, marked as a support report.
#pragma once

#include "core/models/json_rules.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QToolButton;
class QPushButton;

namespace support_report {

inline constexpr int kMaxDescriptionLength = 2000;

} // namespace support_report

class SupportReportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SupportReportDialog(QWidget *parent = nullptr);

    QPlainTextEdit *description() const { return m_description; }
    QToolButton *clearButton() const { return m_clear; }
    QPushButton *sendButton() const { return m_send; }
    QCoro::Task<> send();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void limitLength();

    QPlainTextEdit *m_description = nullptr;
    QToolButton *m_clear = nullptr;
    QPushButton *m_send = nullptr;
};
