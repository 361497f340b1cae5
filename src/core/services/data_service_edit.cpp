// Editing a line already on the bill, the line editor's road into the bill, and the advance
// split of an Advance bill.
#include "core/services/data_service.h"
#include "core/services/line_editing.h"

#include "core/localization/localization.h"
#include "core/models/article.h"
#include "core/ui_bridge.h"
#include "core/rules/bill_rules.h"
#include "core/text/number_texts.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_catalogue.h"

#include <QDebug>

#include <exception>

namespace {

QString trWithP(const QString &key, const QString &p)
{
    return l10n::tr(key, {{QStringLiteral("p"), p}});
}

void toastOf(const QString &text, UiBridge::ToastKind kind)
{
    if (UiBridge *ui = UiBridge::instance())
        ui->toast(text, kind, UiBridge::kDefaultToastMs);
}

// Where the line now stands: the row it had, or another row holding the same line after
// the bill moved during a wait.
std::optional<qsizetype> findLine(const QList<Item> &lines, qsizetype row, const Json &line)
{
    if (row >= 0 && row < lines.size() && lines.at(row).toJson() == line)
        return row;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).toJson() == line)
            return i;
    return std::nullopt;
}

} // namespace

QCoro::Task<bool> DataService::replaceLine(qsizetype row, Item item)
{
    if (row < 0 || row >= m_bill->lines().size())
        co_return false;
    const Json old = m_bill->lines().at(row).toJson();

    if (m_bill->readOnly()) {
        toastOf(l10n::tr(QStringLiteral("readOnlyInvoice")), UiBridge::ToastKind::Warning);
        co_return false;
    }
    if (m_bill->eInvoiceMode() && (!item.taxCategory || item.taxCategory->isEmpty())) {
        toastOf(trWithP(QStringLiteral("eInvoice_articleCategory"), item.name), UiBridge::ToastKind::Error);
        co_return false;
    }
    if (inventoryCheck() && item.articleUuid) {
        std::optional<Article> article;
        try {
            article = co_await PosMwUtils::getArticleByUuid(*item.articleUuid);
        } catch (const std::exception &) {
            // An unreadable answer counts like no article: no stock.
        }
        const double stock = article && article->qty ? *article->qty : 0;
        QList<Item> others = m_bill->lines();
        if (const std::optional<qsizetype> at = findLine(others, row, old))
            others.removeAt(*at);
        if (bill_rules::stockNeeded(others, item, true) > stock) {
            co_await showArticleError(trWithP(QStringLiteral("inventoryError"),
                                              getDoubleInQuantityNoDecimalsFormat(stock)));
            co_return false;
        }
    }

    // The bill may have been locked while the stock was asked.
    if (m_bill->readOnly()) {
        toastOf(l10n::tr(QStringLiteral("readOnlyInvoice")), UiBridge::ToastKind::Warning);
        co_return false;
    }
    // Every refusal is behind us: only now does the old line go.
    const std::optional<qsizetype> at = findLine(m_bill->lines(), row, old);
    if (!at) {
        // The line left the bill while the stock was asked; nothing to replace.
        qWarning() << "replaceLine: the edited line is no longer on the bill";
        co_return false;
    }
    m_bill->takeLine(*at);

    const std::optional<qsizetype> equal
        = bill_rules::mergeTarget(m_bill->lines(), item, groupArticlesOnInvoice());
    if (!equal) {
        item.discountAmount = item.discountValue();
        item.totalAmount = bringToDecimals(item.quantity * item.unitPriceMinusDiscount(), 2);
        if (reverseReceiptItems())
            m_bill->insertLine(0, item);
        else
            m_bill->appendLine(item);
    } else {
        Item line = m_bill->lines().at(*equal);
        line.quantity = bringToDecimals(item.quantity, 3);
        line.unitPrice = item.unitPrice;
        line.discount = item.discount;
        line.discountAmount = line.discountValue();
        line.totalAmount = bringToDecimals(line.quantity * item.unitPriceMinusDiscount(), 2);
        m_bill->setLine(*equal, std::move(line));
        if (reverseReceiptItems())
            m_bill->moveLineToTop(*equal);
    }
    followPaymentAmount();
    sendToExternal(item);
    notifyListeners();
    co_return true;
}

namespace line_editing {

line_edit::Rights rightsOf(DataService *state)
{
    line_edit::Rights rights;
    rights.canRemoveItems = [state] { return state->checkCanRemoveItems(); };
    rights.priceChange = [state](double oldPrice, double newPrice) {
        return state->checkPriceChange(oldPrice, newPrice);
    };
    return rights;
}

QCoro::Task<bool> commit(DataService *state, std::optional<qsizetype> row, Item line)
{
    if (!row)
        co_return co_await state->addToInvoice(std::move(line), false);
    QList<Item> others = state->currentInvoice().items;
    if (*row >= 0 && *row < others.size())
        others.removeAt(*row);
    line_edit::addEqualLineQuantity(line, others, state->groupArticlesOnInvoice());
    co_return co_await state->replaceLine(*row, std::move(line));
}

} // namespace line_editing

void DataService::setAdvancePayments(QList<AdvancePayment> parts)
{
    m_bill->setAdvancePayments(std::move(parts));
}
