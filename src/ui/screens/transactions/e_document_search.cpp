/*
 * Builds the search form for one kind of e-document, refills it from a held filter and hands the
 * entered values on as a JSON map. The constructor creates the fields that suit the kind and
 * leaves the others null; setUp() and searchMap() go by those null pointers, so the three have to
 * change together. The ticked states take their own path: statusEntries() sets them from the
 * filter, the checkbox list writes changes to m_statuses, and searchMap() reads them there.
 * confirm() refuses a form with no state ticked, and otherwise closes the page on small layouts
 * and starts the callback.
 */
#include "ui/screens/transactions/e_document_search.h"

#include "core/localization/localization.h"
#include "core/models/e_invoice/e_document_status.h"
#include "core/platform/async_utils.h"
#include "core/text/number_texts.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/checkbox_list.h"
#include "ui/widgets/primitives/date_dropdown_item.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/settings_field.h"
#include "ui/widgets/transactions/journal_parts.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Shared by the combo entry and the refill in setUp(), so a stored prepayment filter is recognised
// by the same value that the form sends.
constexpr qint64 kPrepaymentCode = 386;

QString txt(const QString &key)
{
    return l10n::tr(key);
}

// A missing key and a value that is not a string both give an empty text, so a filter of
// unexpected shape leaves the field blank instead of throwing.
QString textOf(const Json &map, const char *key)
{
    const Json *value = rec::find(map, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
}

// The second key is tried only when the first gives no text; null means there is no second key.
QString firstText(const Json &map, const char *first, const char *second)
{
    const QString value = textOf(map, first);
    return value.isEmpty() && second ? textOf(map, second) : value;
}

// A text that is not an ISO date gives an invalid QDate, whose toString() is empty.
QString shownDate(const QString &iso)
{
    return QDate::fromString(iso, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
}

// A stored 0 is a number and is shown as a formatted amount; a missing or non-number value leaves
// the field empty.
QString storedAmount(const Json &filter, const char *key)
{
    const Json *value = rec::find(filter, key);
    return value && value->is_number() ? getDoubleInPriceFormat(value->get<double>()) : QString();
}

// Makes one checkbox entry per state. Without stored states all are ticked; with a stored array
// only the states found in it are, so ["A"] ticks A and leaves B clear. A stored value that is
// found but is not an array ticks none.
template<typename Enum>
EDocumentSearch::Entries statusEntries(const QList<Enum> &members, const std::optional<Json> &filter)
{
    const Json *stored = filter && filter->is_object() ? rec::find(*filter, "statuses") : nullptr;
    EDocumentSearch::Entries out;
    for (Enum member : members) {
        const QString value = toShortString(member);
        bool ticked = !stored;
        if (stored && stored->is_array())
            for (const Json &entry : *stored)
                if ((entry.is_string() && QString::fromStdString(entry.get<std::string>()) == value)
                    || (entry.is_object() && entry.value("isChecked", Json(false)) == Json(true)
                        && entry.value("value", Json()) == Json(value.toStdString())))
                    ticked = true;
        auto entry = std::make_shared<QVariantMap>();
        (*entry)[QStringLiteral("label")] = txt(statusLabelKey(member));
        (*entry)[QStringLiteral("isChecked")] = ticked;
        (*entry)[QStringLiteral("value")] = value;
        out.append(entry);
    }
    return out;
}

QLineEdit *addField(QLayout *column, QWidget *parent, const char *name, const QString &label,
                    const QString &icon = {}, bool numeric = false)
{
    QLineEdit *field = addSearchField(column, parent, name, label, icon);
    field->setClearButtonEnabled(true);
    // The hint steers the input method, such as an on-screen keyboard; it does not check text that
    // arrives another way.
    if (numeric)
        field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

} // namespace

EDocumentSearch::EDocumentSearch(QString kind, std::optional<Json> filter, OnSearch onSearch, QWidget *parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_filter(std::move(filter))
    , m_onSearch(std::move(onSearch))
{
    setObjectName(QStringLiteral("eDocumentSearch"));
    const bool despatch = m_kind == u"despatch";
    // The despatch form borrows the purchase labels, so its name field uses the key
    // "eItem_search_purchase_name".
    const QString party = despatch ? QStringLiteral("purchase") : m_kind;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    m_dateRange = new QLineEdit(this);
    m_dateRange->setObjectName(QStringLiteral("eSearchDateRange"));
    // Nothing has to happen when a date is picked; searchMap() reads the field on confirm.
    column->addWidget(new DateDropdownItem(m_dateRange, [](const QString &) {}, this));
    // A despatch form has no amount fields. Both pointers are set together or stay null together,
    // so testing m_amountFrom is enough elsewhere.
    if (!despatch) {
        auto *amounts = new QHBoxLayout;
        amounts->setSpacing(20);
        auto *from = new QVBoxLayout;
        auto *to = new QVBoxLayout;
        m_amountFrom = addField(from, this, "eSearchAmountFrom", txt(QStringLiteral("fromAmount")));
        m_amountTo = addField(to, this, "eSearchAmountTo", txt(QStringLiteral("toAmount")));
        for (QLineEdit *amount : {m_amountFrom, m_amountTo}) {
            amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            attachInputFormatters(amount, {std::make_shared<DecimalTextInputFormatter>(2)});
        }
        amounts->addLayout(from, 1);
        amounts->addLayout(to, 1);
        column->addLayout(amounts);
    }
    const QString prefix = QStringLiteral("eItem_search_") + party;
    m_name = addField(column, this, "eSearchName", txt(prefix + QStringLiteral("_name")), QStringLiteral("account_circle"));
    m_taxId = addField(column, this, "eSearchTaxId", txt(prefix + QStringLiteral("_taxId")), {}, true);
    m_registrationId = addField(column, this, "eSearchRegistrationId", txt(prefix + QStringLiteral("_mb")), {}, true);
    if (m_kind == u"sales") {
        m_documentType = new QComboBox(this);
        m_documentType->setObjectName(QStringLiteral("eSearchDocumentType"));
        m_documentType->setMinimumHeight(44);
        // This entry carries no data, so currentData() is invalid and searchMap() sends null for
        // the type codes. Its place at index 0 and the prepayment's at index 1 are relied on by
        // setUp().
        m_documentType->addItem(txt(QStringLiteral("eInvoiceAllDocumentTypes")));
        m_documentType->addItem(txt(QStringLiteral("eInvoiceTypePrepayment")), kPrepaymentCode);
        m_documentType->setToolTip(txt(QStringLiteral("eInvoiceDocumentType")));
        column->addWidget(m_documentType);
    }
    // The ticks are settled from the filter here, before the checkbox list is built on these
    // entries; setUp() does not touch them.
    if (despatch)
        m_statuses = statusEntries(allDespatchStatuses(), m_filter);
    else if (m_kind == u"sales")
        m_statuses = statusEntries(allSalesStatuses(), m_filter);
    else
        m_statuses = statusEntries(allPurchaseStatuses(), m_filter);
    auto *box = new QGroupBox(txt(despatch ? QStringLiteral("selectEDespatchStatus") : QStringLiteral("selectEInvoiceStatue")), this);
    auto *boxColumn = new QVBoxLayout(box);
    auto *checks = new CheckboxList(m_statuses, [this](const Entries &changed) { m_statuses = changed; }, Qt::Vertical, box);
    checks->setObjectName(QStringLiteral("eSearchStatuses"));
    boxColumn->addWidget(checks);
    column->addWidget(box);

    ActionButtons::Options buttons;
    buttons.onConfirm = [this] { confirm(); };
    // On a large layout cancelling does nothing, and the form keeps its values.
    buttons.onCancel = [this] {
        if (!AdaptiveLayoutRoute::isLarge())
            closeJournalPage(this);
    };
    column->addWidget(new ActionButtons(buttons, this));
    column->addStretch();
    // Comes last because it writes to the fields created above.
    setUp();
}

void EDocumentSearch::setUp()
{
    if (!m_filter || !m_filter->is_object())
        return;
    const Json &filter = *m_filter;
    const QString from = textOf(filter, "fromDate");
    // The end date is used only together with a start date; a filter without fromDate leaves the
    // range empty.
    if (!from.isEmpty())
        m_dateRange->setText(shownDate(from) + QStringLiteral(" - ") + shownDate(textOf(filter, "toDate")));
    const bool despatch = m_kind == u"despatch";
    if (m_amountFrom) {
        m_amountFrom->setText(storedAmount(filter, "amountFrom"));
        m_amountTo->setText(storedAmount(filter, "amountTo"));
    }
    // The supplier's value wins, and the customer's is used when that is empty. A despatch filter
    // is read for the supplier alone.
    m_name->setText(firstText(filter, "supplierName", despatch ? nullptr : "customerName"));
    m_registrationId->setText(firstText(filter, "supplierRegistrationId", despatch ? nullptr : "customerRegistrationId"));
    m_taxId->setText(firstText(filter, "supplierTaxId", despatch ? nullptr : "customerTaxId"));
    if (m_documentType) {
        const Json *codes = rec::find(filter, "documentTypeCodes");
        // Only the first stored code is looked at; an empty array, another type of value or
        // another code selects "all types". Testing for emptiness first matters, as front() needs
        // an element.
        const bool prepayment = codes && codes->is_array() && !codes->empty() && codes->front() == Json(kPrepaymentCode);
        m_documentType->setCurrentIndex(prepayment ? 1 : 0);
    }
}

// Fields go out as trimmed text, the amounts and the date range included, so whoever receives the
// map has to parse them; an empty field is an empty string, not a missing key.
Json EDocumentSearch::searchMap() const
{
    Json map = Json::object();
    map["type"] = m_kind.toStdString();
    map["dateRange"] = m_dateRange->text().trimmed().toStdString();
    if (m_amountFrom) {
        map["amountFrom"] = m_amountFrom->text().trimmed().toStdString();
        map["amountTo"] = m_amountTo->text().trimmed().toStdString();
    }
    map["name"] = m_name->text().trimmed().toStdString();
    map["registrationId"] = m_registrationId->text().trimmed().toStdString();
    map["taxId"] = m_taxId->text().trimmed().toStdString();
    Json statuses = Json::array();
    // Unticked states are sent too, marked by isChecked, so a receiver must test that flag and not
    // mere presence. statusEntries() can read this same object shape back.
    for (const auto &entry : m_statuses)
        statuses.push_back(Json{{"label", entry->value(QStringLiteral("label")).toString().toStdString()},
                                {"isChecked", entry->value(QStringLiteral("isChecked")).toBool()},
                                {"value", entry->value(QStringLiteral("value")).toString().toStdString()}});
    map["statuses"] = std::move(statuses);
    // A despatch map has no such key at all. A purchase map always has null, as that form has no
    // type combo; a sales map has null or an array with the one chosen code.
    if (m_kind != u"despatch") {
        const QVariant code = m_documentType ? m_documentType->currentData() : QVariant();
        map["documentTypeCodes"] = code.isValid() ? Json::array({code.toLongLong()}) : Json(nullptr);
    }
    return map;
}

void EDocumentSearch::confirm()
{
    // An empty list of states also counts as none ticked and is refused. The page stays open then,
    // with the entries kept.
    const bool anyTicked = std::any_of(m_statuses.begin(), m_statuses.end(), [](const auto &entry) {
        return entry->value(QStringLiteral("isChecked")).toBool();
    });
    if (!anyTicked) {
        AlertOptions options;
        options.context = this;
        async::startDetached(showAlertDialog(txt(QStringLiteral("atLeastOneInvoiceStatus")), std::move(options)),
                             QStringLiteral("e-document search refused"));
        return;
    }
    // The map and the callback are copied to locals before the page is closed, so that nothing
    // after the closing reads this form's members.
    const Json map = searchMap();
    OnSearch onSearch = m_onSearch;
    if (!AdaptiveLayoutRoute::isLarge())
        closeJournalPage(this);
    // An empty callback is allowed; the form then just closes on a small layout.
    if (onSearch)
        async::startDetached(onSearch(map), QStringLiteral("e-document search form"));
}
