/*
 * Searches a company registry from five text fields and lists the hits, or shows an error in their
 * place. find() reads the fields through query() and starts m_latest, whose outcome goes to
 * showHits or showFailure; each outcome emits searched() once. The constructor ends with a find()
 * on the still empty fields, so the widgets these methods touch have to be built before it. A tap
 * goes to the opener's onSelected, or from a row's add button through addAsBuyer, which calls
 * onSelected once the buyer form has saved.
 */
#include "ui/screens/clients/companies_search.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/models/client_list_model.h"
#include "ui/screens/clients/buyer_row_delegate.h"
#include "ui/screens/clients/client_form.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/settings_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScroller>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Blank input counts as no term: "  " gives null and " 123 " gives "123", so find() can recognise
// an empty search by testing for nulls alone.
std::optional<QString> textOrNull(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

CompaniesSearch::CompaniesSearch(DataService *state, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options))
    , m_model(new CompanyListModel(this))
    , m_delegate(new BuyerRowDelegate(this))
    , m_latest(
          this,
          [](Request request) -> QCoro::Task<Answer> {
              // The request comes by value and the lambda captures nothing, so what is used across
              // the co_await lives in the coroutine itself. The empty flag travels with the answer
              // because the fields may have been edited by the time showHits needs it.
              Answer answer;
              answer.empty = request.empty;
              answer.hits = co_await PosMwUtils::findCompany(request.query);
              co_return answer;
          },
          [this](const Answer &answer) { showHits(answer.hits, answer.empty); },
          [this](const QString &message) { showFailure(message); })
{
    setObjectName(QStringLiteral("companiesSearch"));
    // At most 600 wide, centred.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 8);
    auto *body = new QWidget(this);
    body->setMaximumWidth(600);
    outer->addStretch(0);
    outer->addWidget(body, 1);
    outer->addStretch(0);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // query() reads these fields by position, 0 for the name up to 4 for the bank account, so a
    // row added or moved here has to be matched there.
    const struct
    {
        const char *name;
        const char *label;
        bool numeric;
    } fields[] = {{"companyName", "clientName", false},
                  {"companyTaxId", "clientPib", true},
                  {"companyRegistrationId", "clientRegistrationId", true},
                  {"companyBudgetId", "clientBudgetId", true},
                  {"companyBankAccount", "eInvoiceBankAcc", true}};
    for (const auto &f : fields) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(f.name));
        SettingsField::Options o;
        o.label = l10n::tr(QLatin1String(f.label));
        if (f.numeric)
            o.keyboardType = Qt::ImhDigitsOnly;
        column->addWidget(new SettingsField(edit, std::move(o), this));
        connect(edit, &QLineEdit::returnPressed, this, &CompaniesSearch::find);
        m_fields.append(edit);
    }
    ActionButtons::Options actions;
    actions.confirmText = l10n::tr(QStringLiteral("find"));
    actions.onConfirm = [this] { find(); };
    // Empties the fields only: the hits stay until the next search.
    actions.onCancel = [this] {
        for (QLineEdit *edit : std::as_const(m_fields))
            edit->clear();
    };
    auto *buttons = new ActionButtons(std::move(actions), this);
    buttons->confirmButton()->setObjectName(QStringLiteral("companyFind"));
    buttons->cancelButton()->setObjectName(QStringLiteral("companyClear"));
    column->addWidget(buttons);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);

    m_spinner = new CircularProgress(44, this);
    m_spinner->setObjectName(QStringLiteral("companySearching"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("companyError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    m_delegate->setShowAdd(m_options.showAdd);
    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("companyRows"));
    BuyerRowDelegate::setUp(m_view, m_model, m_delegate);
    m_view->setMinimumHeight(BuyerRowDelegate::kRowHeight);
    // Stretch 100 against the 1 below gives the list nearly all the spare height; while it is
    // hidden the layout skips it and the stretch of 1 takes over.
    column->addWidget(m_view, 100);
    // Without rows the fields keep their height and the rest stays empty.
    column->addStretch(1);
    // Mouse presses in an item view arrive at its viewport, so the filter sits there and notes the
    // point; the tap handler below is given only the row.
    m_view->viewport()->installEventFilter(this);
    BuyerRowDelegate::connectTaps(m_view, [this](const QModelIndex &row) {
        // A tap counts as the add button only with showAdd and if the last press lay inside the
        // button's rectangle. That is located in the row shrunk by 4 at each side and 2 above and
        // below: a row of 560 by 60 is passed on as 552 by 56.
        const bool onAdd = m_options.showAdd
                           && BuyerRowDelegate::addButtonRect(m_view->visualRect(row).adjusted(4, 2, -4, -2)).contains(m_pressedAt);
        tapped(row, onAdd);
    });
    find();
}

CompaniesSearch *CompaniesSearch::open(QWidget *context, DataService *state, Options options)
{
    auto *search = new CompaniesSearch(state, std::move(options));
    MyModalOptions modal;
    modal.asModalOnLarge = true;
    modal.anchor = QStringLiteral("companySearch");
    modal.isScrollable = false; // the hits scroll in their own list
    async::startDetached(myModal(context, search, std::move(modal)), QStringLiteral("company search"));
    return search;
}

bool CompaniesSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressedAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    return QWidget::eventFilter(watched, event);
}

QSize CompaniesSearch::sizeHint() const
{
    return {560, 700};
}

CompanySearch CompaniesSearch::query() const
{
    CompanySearch q;
    q.name = textOrNull(m_fields[0]);
    q.taxId = textOrNull(m_fields[1]);
    q.registrationId = textOrNull(m_fields[2]);
    q.budgetId = textOrNull(m_fields[3]);
    q.bankAccount = textOrNull(m_fields[4]);
    return q;
}

void CompaniesSearch::find()
{
    Request request;
    request.query = query();
    // Has to cover each term that query() fills: with one left out, a refused search on that term
    // alone would pass for the opening one and stay quiet.
    request.empty = !request.query.name && !request.query.taxId && !request.query.registrationId
                    && !request.query.budgetId && !request.query.bankAccount;
    // The old hits and the old error go before the new search starts; showHits relies on this, as
    // it does not hide m_error itself.
    m_spinner->show();
    m_error->hide();
    m_view->hide();
    m_latest.start(std::move(request), QStringLiteral("Company search"));
}

// Null hits are a refusal, an empty list means nothing was found. With terms, null goes to
// showFailure, which emits searched() itself, hence the early return; without terms it becomes an
// empty list and the view stays hidden.
void CompaniesSearch::showHits(const Hits &hits, bool emptyQuery)
{
    m_spinner->hide();
    if (!hits && !emptyQuery) {
        // A refusal of a search with terms is said; the opening one with none stays quiet.
        showFailure(l10n::tr(QStringLiteral("companySearchFailed")));
        return;
    }
    m_model->setCompanies(hits.value_or(QList<CompanySearch>()));
    m_view->setVisible(m_model->rowCount() > 0);
    Q_EMIT searched();
}

// The model is emptied too, so that model() does not keep the hits of an earlier search behind the
// error.
void CompaniesSearch::showFailure(const QString &message)
{
    m_spinner->hide();
    m_view->hide();
    m_model->setCompanies({});
    m_error->setText(message);
    m_error->show();
    Q_EMIT searched();
}

void CompaniesSearch::tapped(const QModelIndex &index, bool onAdd)
{
    const CompanySearch company = index.data(buyer_rows::RecordRole).value<CompanySearch>();
    if (onAdd) {
        addAsBuyer(company);
        return;
    }
    if (m_options.onSelected)
        m_options.onSelected(company, this);
}

void CompaniesSearch::addAsBuyer(const CompanySearch &company)
{
    ClientForm::Options form;
    // A registry row's buyer: type 12 with the budget id for a budget user, else 10, and no
    // uuid, so the form stores it over a buyer of exactly that number if there is one.
    form.client = company.client();
    form.isNewClient = false;
    // The form may save after this search is gone, so onSaved holds a guarded pointer and its own
    // copies of the handler and the company. The opener receives the registry record, not the
    // stored Client, just as after a plain tap.
    const QPointer<CompaniesSearch> self(this);
    const auto onSelected = m_options.onSelected;
    form.onSaved = [self, onSelected, company](const Client &) {
        if (self && onSelected)
            onSelected(company, self);
    };
    auto *page = new ClientForm(m_state, std::move(form));
    MyModalOptions options;
    options.asModalOnLarge = true;
    async::startDetached(myModal(this, page, std::move(options)), QStringLiteral("company as buyer"));
}
