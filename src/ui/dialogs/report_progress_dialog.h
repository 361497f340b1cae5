// The card of a running report: the middleware's pushed progress for this report (a bar and
// a percentage once a total is known, a spinner before), the "in progress" text and the
// abort button. It cannot be closed any other way.
#pragma once

#include "core/models/json_rules.h"
#include "ui/dialogs/kit_dialog.h"

#include <functional>
#include <optional>

class CircularProgress;
class KitButton;
class QLabel;

// The progress that counts for a report: total and current of a pushed value whose "id" is
// the report's, each cut to an integer and 0 when absent; 0 and 0 for any other value.
struct ReportProgress
{
    qint64 total = 0;
    qint64 current = 0;

    static ReportProgress of(const std::optional<Json> &value, const QString &progressId);
    // The bar's share, kept between 0 and 1.
    double share() const;
    // floor(current × 100 ÷ total) and " %"; not capped at 100.
    QString percentText() const;
};

class ReportProgressDialog : public KitDialog
{
    Q_OBJECT
public:
    ReportProgressDialog(QString progressId, std::function<void()> onAbort,
                         QWidget *parent = nullptr);

    void setProgress(const std::optional<Json> &value);
    ReportProgress progress() const { return m_progress; }
    // Its parts: "reportSpinner" until a share is known, then "reportBar" with the
    // "reportPercent" text; "reportAbort".

private:
    QString m_progressId;
    ReportProgress m_progress;
    CircularProgress *m_spinner;
    QWidget *m_bar;
    QLabel *m_percent;
    KitButton *m_abort;
};
