/*
 * Builds the parameter form that the option flags call for and turns what was entered into one
 * ReportParams value. Articles and categories get a read-only filter field that opens a picker,
 * transactions get an address, invoice types and two submit buttons, and the other kinds have a
 * single confirm button. A pick is kept as an optional value; the field only displays its name.
 * Submitting checks the input, calls the opener's callback and then stores the address for next
 * time.
 */
#include "ui/screens/reports/print_params.h"

#include "core/localization/localization.h"
#include "core/prefs/preference_keys.h"
#include "core/rules/validators.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "ui/screens/reports/report_pickers.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/flow_layout.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// Opens the picker on a tap anywhere in the read-only filter field.
class TapFilter : public QObject
{
public:
    // The parent given is the field being watched, so the filter is deleted together with it.
    TapFilter(QObject *parent, std::function<void()> onTap)
        : QObject(parent)
        , m_onTap(std::move(onTap))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is passed on after the callback, so the field still handles the release
        // itself.
        if (event->type() == QEvent::MouseButtonRelease)
            m_onTap();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

PrintParams::PrintParams(DataService *state, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("printParams"));
    // Must come before the check boxes are built, because they are made from this list. For the
    // other kinds the list stays empty and is submitted that way.
    if (m_options.isTransactions)
        m_invoiceTypes = report_rules::defaultInvoiceTypes();

    FormBuilder form(this);
    auto *title = new QLabel(m_options.title, this);
    QFont font = title->font();
    font.setPixelSize(22);
    title->setFont(font);
    title->setWordWrap(true);
    form.add(title);

    m_dates = new QLineEdit(this);
    m_dates->setObjectName(QStringLiteral("paramsDates"));
    // Starts as today alone. Submit derives both ends of the range from this text, so the format
    // has to stay one that getFromDate and getToDate can read.
    m_dates->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    form.add(new DateDropdownItem(m_dates, [](const QString &) {}, this));

    if (m_options.isArticles || m_options.isCategories) {
        m_filter = new QLineEdit(this);
        m_filter->setObjectName(QStringLiteral("paramsFilter"));
        m_filter->setReadOnly(true);
        m_filter->setText(allText());
        FieldFrame *frame = form.field(
            m_filter,
            l10n::tr(m_options.isArticles ? QStringLiteral("selectArticle") : QStringLiteral("selectCategory")),
            m_options.isArticles ? QStringLiteral("grid_view") : QStringLiteral("account_tree"));
        frame->setObjectName(QStringLiteral("paramsFilterFrame"));
        form.add(frame);
        QPointer<PrintParams> self(this);
        // The form is checked on the tap and again in the callback, because the pick arrives
        // later, when the form may be gone.
        const auto openPicker = [self] {
            if (!self)
                return;
            if (self->m_options.isArticles)
                report_pickers::openArticlePicker(self, self->m_state, [self](const Article &article) {
                    if (self)
                        self->selectArticle(article);
                });
            else
                report_pickers::openCategoryPicker(self, self->m_state, [self](const Category &category) {
                    if (self)
                        self->selectCategory(category);
                });
        };
        m_filter->installEventFilter(new TapFilter(m_filter, openPicker));
        // The field is read-only, so this button is the user's way back from a pick to "all".
        frame->addTrailingButton(QStringLiteral("close"), [this] { clearFilter(); });
    }
    if (m_options.isArticles) {
        m_byArticleName = new QCheckBox(l10n::tr(QStringLiteral("byArticleName")), this);
        m_byArticleName->setObjectName(QStringLiteral("paramsByArticleName"));
        m_byArticleName->setMinimumHeight(44);
        form.add(m_byArticleName);
        // Hides the box at the start, as no article has been picked yet.
        refreshByArticleName();
    }
    if (m_options.isTransactions) {
        m_email = new QLineEdit(this);
        m_email->setObjectName(QStringLiteral("paramsEmail"));
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        if (state && state->prefs())
            m_email->setText(pref::kLastSendEmailAdr.value(*state->prefs()));
        m_emailFrame = form.field(m_email, l10n::tr(QStringLiteral("emailPlaceholder")), QStringLiteral("email"));
        m_emailFrame->setObjectName(QStringLiteral("paramsEmailFrame"));
        form.add(m_emailFrame);
        m_emailFrame->addTrailingButton(QStringLiteral("close"), [this] { m_email->clear(); });

        form.add(new QLabel(l10n::tr(QStringLiteral("selectInvoiceType")), this));
        auto *boxes = new QWidget(this);
        auto *flow = new FlowLayout(boxes);
        for (int i = 0; i < m_invoiceTypes.size(); ++i) {
            auto *box = new QCheckBox(l10n::tr(m_invoiceTypes[i].first), boxes);
            box->setObjectName(QStringLiteral("paramsType_") + m_invoiceTypes[i].first);
            box->setMinimumHeight(44);
            box->setChecked(m_invoiceTypes[i].second);
            // Captures the position, not a reference into the list. The list keeps its length once
            // the form is built, so the position stays valid.
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) { m_invoiceTypes[i].second = on; });
            flow->addWidget(box);
        }
        form.add(boxes);

        ActionButtons::Options buttons;
        buttons.confirmText = l10n::tr(QStringLiteral("sendToEmail"));
        buttons.confirmIcon = QStringLiteral("email");
        buttons.onConfirm = [this] { submit(false); };
        buttons.cancelText = l10n::tr(QStringLiteral("saveToFile"));
        buttons.cancelIcon = QStringLiteral("attach_file");
        // The cancel half of the button pair is used as a second submit: both buttons run the same
        // code and differ only in the flag.
        buttons.onCancel = [this] { submit(true); };
        auto *row = new ActionButtons(buttons, this);
        row->confirmButton()->setObjectName(QStringLiteral("paramsSendToEmail"));
        row->cancelButton()->setObjectName(QStringLiteral("paramsSaveToFile"));
        form.add(row);
    } else {
        auto *confirm = new KitButton(l10n::tr(QStringLiteral("confirm")), this);
        confirm->setObjectName(QStringLiteral("paramsConfirm"));
        confirm->setIconName(QStringLiteral("check"));
        connect(confirm, &QPushButton::clicked, this, [this] { submit(false); });
        form.add(confirm);
    }
    form.column()->addStretch();
}

QString PrintParams::allText() const
{
    return l10n::tr(m_options.isArticles ? QStringLiteral("allArticles") : QStringLiteral("allCategories"));
}

void PrintParams::refreshByArticleName()
{
    // The box exists on the article form only, but clearFilter comes through here for categories
    // too.
    if (!m_byArticleName)
        return;
    // The choice between name and uuid has a meaning only with an article picked. Removing the
    // tick along with the article keeps a hidden tick from applying to the next pick; replacing
    // one article directly by another leaves it as it is.
    m_byArticleName->setVisible(m_article.has_value());
    if (!m_article)
        m_byArticleName->setChecked(false);
}

void PrintParams::selectArticle(const Article &article)
{
    m_article = article;
    if (m_filter)
        m_filter->setText(article.name);
    refreshByArticleName();
}

void PrintParams::selectCategory(const Category &category)
{
    m_category = category;
    if (m_filter)
        m_filter->setText(category.categoryName.value_or(QString()));
}

void PrintParams::clearFilter()
{
    // Both are reset, so the kind of form need not be asked for. An empty optional means no filter
    // when submitting.
    m_article.reset();
    m_category.reset();
    if (m_filter)
        m_filter->setText(allText());
    refreshByArticleName();
}

// Ends without calling the opener when the date is empty or, for sending, when the address is
// missing or malformed. With saveToFile the address is neither checked nor handed over. On forms
// without an address field the flag changes nothing, since m_email is null there.
void PrintParams::submit(bool saveToFile)
{
    const QString dates = m_dates->text();
    if (dates.isEmpty())
        return;
    if (m_email && !saveToFile) {
        const QString typed = m_email->text().trimmed();
        if (typed.isEmpty() || !isValidEmail(typed)) {
            m_emailFrame->setErrorText(l10n::tr(QStringLiteral("errorEmailFormat")));
            return;
        }
        // Removes the message that an earlier, rejected attempt may have left on the frame.
        m_emailFrame->setErrorText(QString());
    }
    report_rules::ReportParams params;
    params.fromDate = getFromDate(dates);
    params.toDate = getToDate(dates);
    if (m_email && !saveToFile)
        params.email = m_email->text().trimmed();
    params.invoiceTypes = m_invoiceTypes;
    const bool byName = m_byArticleName && m_byArticleName->isChecked();
    // The article is named by one key, not by both. For an article "Coffee" with the box ticked,
    // articleName is "Coffee" and articleUuid stays unset; without the tick only articleUuid is
    // set.
    if (m_article) {
        if (byName)
            params.articleName = m_article->name;
        else
            params.articleUuid = m_article->uuid;
    }
    if (m_category)
        params.categoryUuid = m_category->uuid;
    // As typed: the e-mail dialog of the checkout offers the same address.
    const QString typedEmail = m_email ? m_email->text()
                                       : (m_state && m_state->prefs() ? pref::kLastSendEmailAdr.value(*m_state->prefs())
                                                                      : QString());
    if (m_options.onSubmit)
        m_options.onSubmit(params);
    // On a form without an address field this writes back the value read above, so the preference
    // keeps its content. On the transactions form the typed text is remembered for both buttons,
    // also when the report goes to a file and the address was not handed over.
    if (m_state && m_state->prefs())
        pref::kLastSendEmailAdr.set(*m_state->prefs(), typedEmail);
}
