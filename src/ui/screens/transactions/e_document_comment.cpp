/*
 * Builds a form with one comment field, or two for a storno, and passes the trimmed texts to a
 * callback once the comment is accepted. The action given at construction decides both the layout
 * and the check. Submitting leaves the texts in place, so the same form can be submitted again
 * after a failed request.
 */
#include "ui/screens/transactions/e_document_comment.h"

#include "core/localization/localization.h"
#include "core/rules/e_document_rules.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds a caption above a text field with a clear button beside it. The button's object name is the
// field's plus "Clear", so "eDocumentSecond" gives "eDocumentSecondClear".
QPlainTextEdit *addField(QVBoxLayout *column, QWidget *parent, const QString &label, const char *name)
{
    auto *caption = new QLabel(label, parent);
    column->addWidget(caption);
    auto *row = new QHBoxLayout;
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(label);
    field->setMinimumHeight(64);
    field->setMaximumHeight(160);
    row->addWidget(field, 1);
    auto *clear = new QToolButton(parent);
    clear->setObjectName(QLatin1String(name) + QStringLiteral("Clear"));
    clear->setIcon(theme::icon(QStringLiteral("close"), theme::onSurface()));
    clear->setMinimumSize(44, 44);
    // Tapping the button must not take the keyboard focus away from the text field.
    clear->setFocusPolicy(Qt::NoFocus);
    QObject::connect(clear, &QToolButton::clicked, field, &QPlainTextEdit::clear);
    row->addWidget(clear, 0, Qt::AlignTop);
    column->addLayout(row);
    return field;
}

} // namespace

EInvoiceComment::EInvoiceComment(QString label, std::optional<QString> secondLabel, OnSubmit onSubmit,
                                 QString action, QWidget *parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_action(std::move(action))
{
    setObjectName(QStringLiteral("eDocumentCommentForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    m_comment = addField(column, this, label, "eDocumentComment");
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("eDocumentCommentError"));
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, theme::errorColor());
    m_error->setPalette(palette);
    m_error->hide();
    column->addWidget(m_error);
    // For every other action m_second stays null, which setData and cleanForm test before using
    // it.
    if (m_action == u"storno")
        m_second = addField(column, this, secondLabel.value_or(l10n::tr(QStringLiteral("eInvoice_storno_number"))),
                            "eDocumentSecond");
    ActionButtons::Options buttons;
    buttons.onConfirm = [this] { setData(); };
    buttons.onCancel = [this] { cleanForm(); };
    column->addWidget(new ActionButtons(buttons, this));
    column->addStretch();
}

// The comment is trimmed before the check, so spaces alone count as empty. A refused comment shows
// the error and the callback is not called.
void EInvoiceComment::setData()
{
    const QString comment = m_comment->toPlainText().trimmed();
    if (!e_documents::commentAccepted(m_action, comment)) {
        m_error->setText(l10n::tr(QStringLiteral("errorInformationRequired")));
        m_error->show();
        return;
    }
    m_error->hide();
    // Without a second field an empty text is passed on.
    const QString second = m_second ? m_second->toPlainText().trimmed() : QString();
    if (m_onSubmit)
        m_onSubmit(comment, second);
}

// The cancel button empties the form and hides the error but does not close the page.
void EInvoiceComment::cleanForm()
{
    m_comment->clear();
    if (m_second)
        m_second->clear();
    m_error->hide();
}
