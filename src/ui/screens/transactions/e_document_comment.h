// The comment that travels with an answer to an e-document (accept, reject, storno, confirm
// delivery) and, for a storno, its number. The form only checks and hands the trimmed
// texts on: its opener asks for confirmation, sends and closes it.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

class EInvoiceComment : public QWidget
{
    Q_OBJECT
public:
    using OnSubmit = std::function<void(QString comment, QString second)>;

    // label and secondLabel are translated; action "accept" makes the comment optional,
    // "storno" adds the second field (labelled "eInvoice_storno_number" when none is given).
    EInvoiceComment(QString label, std::optional<QString> secondLabel, OnSubmit onSubmit, QString action,
                    QWidget *parent = nullptr);

    // Objects: "eDocumentComment" (the field), "eDocumentCommentError", "eDocumentSecond",
    // "eDocumentCommentClear", "eDocumentSecondClear", and the buttons of ActionButtons.

private:
    void setData();
    void cleanForm();

    OnSubmit m_onSubmit;
    QString m_action;
    QPlainTextEdit *m_comment;
    QPlainTextEdit *m_second = nullptr;
    QLabel *m_error;
};
