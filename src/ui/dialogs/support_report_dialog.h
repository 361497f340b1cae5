// The support report dialog: the cashier describes the problem and has the middleware back
// the device up to the cloud, marked as a support report.
#pragma once

#include "core/models/json_rules.h"
#include "ui/dialogs/kit_dialog.h"

#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QToolButton;
class QPushButton;

namespace support_report {

inline constexpr int kMaxDescriptionLength = 2000;

} // namespace support_report

// Opened on a layer of the window (kit::openDialog); only its cancel button closes it, since
// Escape or a tap beside it would drop the typed text.
class SupportReportDialog : public KitDialog
{
    Q_OBJECT

public:
    // The text is "supportDescription", its clear button "supportClear", the send button
    // "supportSend"; while the report is sent, "supportStopWaiting" abandons the request.
    explicit SupportReportDialog(QWidget *parent = nullptr);

    QCoro::Task<> send();

    // 600 wide for the text (less on a narrow window), as high as the content needs.
    std::optional<QSize> preferredSizeFor(const QSize &area) const override;

private:
    void limitLength();

    QWidget *m_content = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QToolButton *m_clear = nullptr;
    QPushButton *m_send = nullptr;
    bool m_stopped = false;
};
