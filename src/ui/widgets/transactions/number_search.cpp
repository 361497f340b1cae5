/*
 * Builds the search form, fills it once the last receipt is known, and turns the fields into one
 * JSON map for the search callback. The constructor lays out the fixed fields and starts the
 * set-up coroutine, which writes the number prefix and the earlier filter into them and only then
 * creates the three check lists. Until that has happened the lists are absent, and confirming is
 * refused because nothing counts as ticked. Confirming and the remote search both close the form
 * on small layouts, so they first copy what they still need from it.
 */
#include "ui/widgets/transactions/number_search.h"

#include "core/localization/localization.h"
#include "core/middleware/receipt_lookup.h"
#include "core/models/invoice/fiscal_enums.h"
#include "core/platform/async_utils.h"
#include "core/rules/buyer_codes.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "core/text/receipt_numbers.h"
#include "ui/dialogs/my_modal.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/utils/theme.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/checkbox_list.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/settings_field.h"
#include "ui/widgets/transactions/remote_invoice_search.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString txt(const QString &key)
{
    return l10n::tr(key);
}

// A missing key and a value that is not a string both give an empty text, so callers need only
// test isEmpty().
QString textOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The stored list of member names, none when absent.
std::optional<QStringList> namesOf(const Json &filter, const char *key)
{
    // None and an empty list differ for the caller: without a stored list every box starts ticked,
    // with an empty one no box does.
    const auto it = filter.find(key);
    if (it == filter.end() || !it->is_array())
        return std::nullopt;
    QStringList names;
    for (const Json &value : *it) {
        if (value.is_string())
            names << QString::fromStdString(value.get<std::string>());
    }
    return names;
}

// Makes one shared map for each value. The label is looked up by the value or its lower-case form,
// while "value" keeps the original spelling: "Abc" may be labelled by the key "abc" but is still
// compared and handed on as "Abc".
NumberSearch::Entries entries(const QStringList &values, bool lowerCaseLabels, const std::optional<QStringList> &ticked)
{
    NumberSearch::Entries out;
    for (const QString &value : values) {
        auto entry = std::make_shared<QVariantMap>();
        (*entry)[QStringLiteral("label")] = txt(lowerCaseLabels ? value.toLower() : value);
        (*entry)[QStringLiteral("isChecked")] = !ticked || ticked->contains(value);
        (*entry)[QStringLiteral("value")] = value;
        out.append(entry);
    }
    return out;
}

// Unticked entries are written too, with "isChecked" false, so a reader has to look at that flag
// and not at mere presence. A list not built yet becomes an empty array.
Json entriesJson(const std::optional<NumberSearch::Entries> &list)
{
    Json out = Json::array();
    for (const auto &entry : list.value_or(NumberSearch::Entries())) {
        out.push_back(Json{{"label", entry->value(QStringLiteral("label")).toString().toStdString()},
                           {"isChecked", entry->value(QStringLiteral("isChecked")).toBool()},
                           {"value", entry->value(QStringLiteral("value")).toString().toStdString()}});
    }
    return out;
}

bool anyTicked(const std::optional<NumberSearch::Entries> &list)
{
    if (!list)
        return false;
    for (const auto &entry : *list) {
        if (entry->value(QStringLiteral("isChecked")).toBool())
            return true;
    }
    return false;
}

// These short names are what a stored filter is matched against in entries(), so a filter holding
// other spellings would leave the boxes unticked.
template<typename Enum>
QStringList memberNames(const QList<Enum> &members)
{
    QStringList out;
    for (Enum member : members)
        out << toShortStringLast(member);
    return out;
}

// Turns year-month-day into day.month.year; a text that is no valid ISO date comes out empty.
QString shownDate(const QString &iso)
{
    return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

// Only a JSON number is formatted. Anything else gives an empty text, which clears the field it is
// set on.
QString storedAmount(const Json &filter, const char *key)
{
    const auto it = filter.find(key);
    return it != filter.end() && it->is_number() ? getDoubleInPriceFormat(it->get<double>()) : QString();
}

} // namespace

QLineEdit *addSearchField(QLayout *column, QWidget *parent, const char *name, const QString &label,
                          const QString &icon)
{
    // The caller gets the bare line edit to read and write, while the SettingsField around it,
    // with label and icon, is what goes into the layout.
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    SettingsField::Options options;
    options.label = label;
    options.prefixIcon = icon;
    column->addWidget(new SettingsField(field, options, parent));
    return field;
}

NumberSearch::NumberSearch(JournalParts parts, std::optional<Json> filter, OnSearch onSearch, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_filter(std::move(filter))
    , m_onSearch(std::move(onSearch))
{
    setObjectName(QStringLiteral("numberSearch"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);

    auto *remoteRow = new QHBoxLayout;
    remoteRow->addStretch();
    auto *remote = new KitButton(txt(QStringLiteral("remoteSearchButton")), this);
    remote->setObjectName(QStringLiteral("remoteSearchButton"));
    remote->setKind(KitButton::Kind::Text);
    connect(remote, &QPushButton::clicked, this, &NumberSearch::openRemoteSearch);
    remoteRow->addWidget(remote);
    column->addLayout(remoteRow);

    m_number = addSearchField(column, this, "searchNumber", txt(QStringLiteral("pfrNumber")), QStringLiteral("receipt"));
    m_dateRange = new QLineEdit(this);
    m_dateRange->setObjectName(QStringLiteral("searchDateRange"));
    // The change callback is empty because searchMap() reads the range from the line edit when it
    // is needed.
    column->addWidget(new DateDropdownItem(m_dateRange, [](const QString &) {}, this));

    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(20);
    auto *fromColumn = new QVBoxLayout;
    auto *toColumn = new QVBoxLayout;
    m_amountFrom = addSearchField(fromColumn, this, "searchAmountFrom", txt(QStringLiteral("fromAmount")));
    m_amountTo = addSearchField(toColumn, this, "searchAmountTo", txt(QStringLiteral("toAmount")));
    // The input hint only guides on-screen keyboards, so a formatter is attached as well for text
    // that arrives in other ways.
    for (QLineEdit *amount : {m_amountFrom, m_amountTo}) {
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        attachInputFormatters(amount, {std::make_shared<DecimalTextInputFormatter>(2)});
    }
    amounts->addLayout(fromColumn, 1);
    amounts->addLayout(toColumn, 1);
    column->addLayout(amounts);

    m_referent = addSearchField(column, this, "searchReferent", txt(QStringLiteral("refDocNr")));
    m_referent->setPlaceholderText(txt(QStringLiteral("pfrNumber")));

    auto *buyer = new QHBoxLayout;
    m_buyerCode = new QToolButton(this);
    m_buyerCode->setObjectName(QStringLiteral("searchBuyerCode"));
    m_buyerCode->setMinimumSize(50, 44);
    m_buyerCode->setPopupMode(QToolButton::InstantPopup);
    auto *codes = new QMenu(m_buyerCode);
    codes->setObjectName(QStringLiteral("menu"));
    for (int code : buyer_codes::codes(buyer_codes::Kind::BuyerId)) {
        QAction *entry = codes->addAction(QStringLiteral("%1: %2").arg(code).arg(txt(QStringLiteral("buyerId") + QString::number(code))));
        entry->setObjectName(QStringLiteral("buyerCode%1").arg(code));
        connect(entry, &QAction::triggered, this, [this, code] { chooseBuyerCode(code); });
    }
    m_buyerCode->setMenu(codes);
    buyer->addWidget(m_buyerCode);
    auto *valueColumn = new QVBoxLayout;
    m_buyerValue = addSearchField(valueColumn, this, "searchBuyerValue", txt(QStringLiteral("buyerId")));
    buyer->addLayout(valueColumn, 1);
    column->addLayout(buyer);
    // Looked up once, when the form is built: a read-only bill locks the buyer's value and code
    // together. Without a state both stay editable.
    const bool readOnly = m_parts.state && m_parts.state->bill()->readOnly();
    m_buyerValue->setReadOnly(readOnly);
    m_buyerCode->setEnabled(!readOnly);
    // Starts with no code chosen. It has to come after both buyer widgets exist, since it writes
    // to them.
    chooseBuyerCode(std::nullopt);

    // Holds the place of the check lists above the buttons; buildLists() fills it later, when the
    // set-up has finished.
    m_lists = new QVBoxLayout;
    column->addLayout(m_lists);

    ActionButtons::Options buttons;
    buttons.onConfirm = [this] { confirm(); };
    buttons.onCancel = [this] {
        if (!AdaptiveLayoutRoute::isLarge())
            close();
    };
    column->addWidget(new ActionButtons(buttons, this));
    column->addStretch();

    // Started last because the coroutine runs at once up to its first suspension and may reach the
    // fields. If the lookup does not suspend, setUpDone is emitted before anyone can connect, so a
    // listener should ask isSetUp() first.
    async::startDetached(setUp(), QStringLiteral("number search set-up"));
}

// Code 11 shows "11:" on the button and uses the label key "buyerId11"; no code shows "-" and uses
// "buyerId". Choosing a code keeps the value typed so far and moves the focus to it, while
// choosing none clears it.
void NumberSearch::chooseBuyerCode(std::optional<int> code)
{
    m_code = code;
    m_buyerCode->setText(code ? QString::number(*code) + u':' : QStringLiteral("-"));
    const QString label = txt(QStringLiteral("buyerId") + (code ? QString::number(*code) : QString()));
    m_buyerValue->setPlaceholderText(label);
    if (code)
        m_buyerValue->setFocus();
    else
        m_buyerValue->clear();
}

QCoro::Task<> NumberSearch::setUp()
{
    // The form can be closed while the lookup is awaited. The guard is tested before any member is
    // touched again.
    QPointer<NumberSearch> self(this);
    const std::optional<TransactionResponse> last = co_await receipt_lookup::lastReceipt();
    if (!self)
        co_return;
    const std::optional<Status> status = m_parts.state ? m_parts.state->lpfrStatus() : std::nullopt;
    applySetUp(getRefNrPrefix(last ? &*last : nullptr, status));
}

// Takes the filter in the journal's own shape, which is not that of searchMap(): the dates are two
// ISO texts, the amounts are numbers and the types are lists of plain names.
void NumberSearch::applySetUp(const QString &prefix)
{
    m_number->setText(prefix);
    m_referent->setText(prefix);
    if (m_filter && m_filter->is_object()) {
        const Json &filter = *m_filter;
        const QString from = textOf(filter, "fromDate");
        if (!from.isEmpty())
            m_dateRange->setText(shownDate(from) + QStringLiteral(" - ") + shownDate(textOf(filter, "toDate")));
        // Replaces the prefix written above only when the filter names a referent; otherwise the
        // prefix stays as a start for typing.
        const QString referent = textOf(filter, "referentDocumentNumber");
        if (!referent.isEmpty())
            m_referent->setText(referent);
        m_amountFrom->setText(storedAmount(filter, "amountFrom"));
        m_amountTo->setText(storedAmount(filter, "amountTo"));
    }
    // The lists come before the flag and the signal, so whoever waits for either can call
    // confirm() and find them complete.
    buildLists();
    m_setUp = true;
    Q_EMIT setUpDone();
}

// Adds three new boxes to the layout on each call and removes none, so it is meant to run once per
// form.
void NumberSearch::buildLists()
{
    const Json filter = m_filter && m_filter->is_object() ? *m_filter : Json::object();
    m_invoiceTypes = entries(memberNames(allInvoiceTypes()), false, namesOf(filter, "invoiceTypes"));
    m_transactionTypes = entries(memberNames(allTransactionTypes()), false, namesOf(filter, "transactionTypes"));
    m_paymentTypes = entries(memberNames(allPaymentTypes()), true, namesOf(filter, "paymentTypes"));
    const struct
    {
        const char *title;
        const char *name;
        std::optional<Entries> *list;
    } sections[] = {{"selectInvoiceType", "searchInvoiceTypes", &m_invoiceTypes},
                    {"selectTransactionType", "searchTransactionTypes", &m_transactionTypes},
                    {"selectPaymentType", "searchPaymentTypes", &m_paymentTypes}};
    for (const auto &section : sections) {
        auto *box = new QGroupBox(txt(QLatin1String(section.title)), this);
        box->setCheckable(false);
        auto *boxColumn = new QVBoxLayout(box);
        // Points at a member of the form, not into the local table, so the check list's callback
        // can still write through it after this function has returned. searchMap() and validate()
        // then see the current ticks.
        std::optional<Entries> *list = section.list;
        auto *checks = new CheckboxList(**list, [list](const Entries &changed) { *list = changed; },
                                        Qt::Vertical, box);
        checks->setObjectName(QLatin1String(section.name));
        boxColumn->addWidget(checks);
        m_lists->addWidget(box);
    }
}

Json NumberSearch::searchMap() const
{
    Json map = Json::object();
    map["invoiceNumber"] = m_number->text().trimmed().toStdString();
    map["dateRange"] = m_dateRange->text().trimmed().toStdString();
    map["amountFrom"] = m_amountFrom->text().trimmed().toStdString();
    map["amountTo"] = m_amountTo->text().trimmed().toStdString();
    map["invoiceTypes"] = entriesJson(m_invoiceTypes);
    map["transactionTypes"] = entriesJson(m_transactionTypes);
    map["referentDocumentNumber"] = m_referent->text().trimmed().toStdString();
    // A buyer is written as "code:value": code 11 with "123" gives "11:123", and without a chosen
    // code 10 is used, giving "10:123". An empty value gives an empty text even when a code is
    // chosen.
    const QString value = m_buyerValue->text().trimmed();
    map["buyerId"] = value.isEmpty() ? std::string()
                                     : (QString::number(m_code.value_or(10)) + u':' + value).toStdString();
    map["paymentTypes"] = entriesJson(m_paymentTypes);
    return map;
}

// Stops at the first list with nothing ticked, so one toast appears at a time. Dates and amounts
// are not checked here.
bool NumberSearch::validate()
{
    const char *refusal = nullptr;
    if (!anyTicked(m_transactionTypes))
        refusal = "atLeastOneTransType";
    else if (!anyTicked(m_invoiceTypes))
        refusal = "atLeastOneInvoiceType";
    else if (!anyTicked(m_paymentTypes))
        refusal = "atLeastOnePaymentType";
    if (refusal)
        showToast(txt(QLatin1String(refusal)), {this});
    return !refusal;
}

void NumberSearch::confirm()
{
    if (!validate())
        return;
    // The map and the callback are taken before close(), after which this form may no longer
    // exist.
    const Json map = searchMap();
    OnSearch onSearch = m_onSearch;
    if (!AdaptiveLayoutRoute::isLarge())
        close();
    if (onSearch)
        async::startDetached(onSearch(map), QStringLiteral("journal number search"));
}

void NumberSearch::close()
{
    closeJournalPage(this);
}

void NumberSearch::openRemoteSearch()
{
    // Window and parts are copied before the form closes. The new sheet is attached to the window
    // because the form itself cannot carry it once closed, and the guard covers a window that goes
    // as well.
    QPointer<QWidget> target = window();
    JournalParts parts = m_parts;
    if (!AdaptiveLayoutRoute::isLarge())
        close();
    if (!target)
        return;
    MyModalOptions options;
    options.anchor = QStringLiteral("pretraga-računa-sa-drugog-uređaja");
    async::startDetached(myModal(target, new RemoteInvoiceSearch(parts), std::move(options)),
                         QStringLiteral("remote receipt search"));
}
