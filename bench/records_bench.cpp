// Reading and writing through our records against nlohmann's own parse and dump of the
// same text, in alternating pairs. Goal: the records cost at most 1.5 times the raw parse
// plus dump, for a 1,000-line invoice and for 5,000 articles.
#include "core/models/article.h"
#include "core/models/invoice/invoice.h"
#include "core/models/json_rules.h"

#include "paired_timing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Builds the text from the line index alone, so each run measures the same input. For i = 3 the
// quantity is 1.0 + 3 * 0.25 = 1.75 and the unit price 102.99.
std::string invoiceText(int lines)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        Json item;
        item["name"] = "Артикал број " + std::to_string(i) + " /ком";
        item["quantity"] = 1.0 + (i % 7) * 0.25;
        item["unitPrice"] = 99.99 + i;
        item["labels"] = Json::array({i % 2 ? "Ђ" : "Е"});
        // Repeats the quantity and unit price expressions from above, so a change to either has to
        // be made here too; for i = 2 it is 101.99 * 1.5 = 152.985.
        item["totalAmount"] = (99.99 + i) * (1.0 + (i % 7) * 0.25);
        item["gtin"] = std::to_string(8600000000000LL + i);
        item["plu"] = std::to_string(i + 1);
        // Starting from 100000000000 keeps the last group at twelve digits for every index, the
        // length a UUID needs.
        item["articleUuid"] = "3f2c1a9e-0000-4000-8000-" + std::to_string(100000000000LL + i);
        item["externalId"] = nullptr;
        item["discount"] = double(i % 3) * 5.0;
        item["discountAmount"] = 0.0;
        item["workOrderPrinter"] = i % 5 ? Json(nullptr) : Json("KITCHEN");
        item["promotion"] = nullptr;
        items.push_back(item);
    }
    Json invoice;
    invoice["dateAndTimeOfIssue"] = nullptr;
    invoice["cashier"] = "Јована Петровић";
    invoice["buyerId"] = nullptr;
    invoice["email"] = nullptr;
    invoice["buyerCostCenterId"] = nullptr;
    invoice["invoiceType"] = "Normal";
    invoice["transactionType"] = "Sale";
    // The outer braces list the array's elements; the one element is a list of key and value
    // pairs, which nlohmann turns into an object.
    invoice["payment"] = Json::array({{{"amount", 150000.0}, {"paymentType", "Cash"}}});
    invoice["invoiceNumber"] = nullptr;
    invoice["referentDocumentNumber"] = nullptr;
    invoice["referentDocumentDT"] = nullptr;
    invoice["options"] = {{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    invoice["items"] = items;
    invoice["nbsIpsQrCodeData"] = nullptr;
    return rec::dump(invoice);
}

// The top level is a bare array, as the list reader in main takes it. For i = 2 the price is
// 131.99 and the quantity 14.
std::string articlesText(int count)
{
    Json articles = Json::array();
    for (int i = 0; i < count; ++i) {
        Json a;
        a["uuid"] = "7b1d2c3e-0000-4000-8000-" + std::to_string(100000000000LL + i);
        a["status"] = 1;
        a["articleId"] = i + 1;
        a["name"] = "Млеко 2,8% " + std::to_string(i);
        a["price"] = 129.99 + i;
        a["priceLocked"] = false;
        a["taxGroups"] = Json::array({"Ђ"});
        a["gtin"] = std::to_string(8600000000000LL + i);
        a["uom"] = "л";
        a["taxCategory"] = "S";
        a["taxReason"] = nullptr;
        a["qty"] = 12.0 + i;
        a["categoryUuid"] = "c0ffee00-0000-4000-8000-000000000001";
        a["externalId"] = nullptr;
        a["color"] = "e75200";
        a["sellable"] = true;
        a["workOrderPrinter"] = nullptr;
        articles.push_back(a);
    }
    return rec::dump(articles);
}

const std::string &invoiceFixture()
{
    // Built on the first call and kept until the program ends, so the timed lambdas can hold the
    // reference and no round pays for building the text.
    static const std::string text = invoiceText(1000);
    return text;
}

const std::string &articlesFixture()
{
    static const std::string text = articlesText(5000);
    return text;
}

// Parse and dump of the text by nlohmann alone: what the records are held against.
void rawRoundTrip(const std::string &text)
{
    // The tree is local, so freeing it counts towards the raw time as well.
    const Json j = Json::parse(text);
    benchmark::DoNotOptimize(j.dump());
}

} // namespace

int main()
{
    // Odd, so the median is one measured round, the 31st of the sorted values, and not the mean of
    // two.
    constexpr int kRounds = 61;
    constexpr double kGoal = 1.5;
    const std::string &invoice = invoiceFixture();
    const std::string &articles = articlesFixture();
    // Converted before the timing starts, so this copy is not charged to the records.
    const QByteArray invoiceBytes = QByteArray::fromStdString(invoice);
    const QByteArray articleBytes = QByteArray::fromStdString(articles);

    // Both sides once unmeasured: allocator pools, page faults of the fixtures.
    rawRoundTrip(invoice);
    benchmark::DoNotOptimize(invoiceToJson(invoiceFromJson(invoiceBytes)));

    std::printf("Records against nlohmann's own parse and dump of the same text.\n\n");
    // The records go first and the raw round trip second: the ratio is first over second, and
    // swapping them would invert it against the goal.
    const bench::PairedResult inv = bench::runPaired(
        kRounds,
        [&] { benchmark::DoNotOptimize(invoiceToJson(invoiceFromJson(invoiceBytes))); },
        [&] { rawRoundTrip(invoice); });
    bench::printPaired("invoice of 1,000 lines, records", "invoice of 1,000 lines, raw parse+dump", inv,
                       kGoal, kRounds);
    std::printf("\n");

    const bench::PairedResult art = bench::runPaired(
        kRounds,
        [&] {
            // The list is read anew in each round and released inside the timed lambda, matching
            // the raw side.
            const QList<Article> list = rec::listFromText<Article>(articleBytes);
            benchmark::DoNotOptimize(rec::dumpBytes(rec::out(list)));
        },
        [&] { rawRoundTrip(articles); });
    bench::printPaired("5,000 articles, records", "5,000 articles, raw parse+dump", art, kGoal, kRounds);
    // A missed goal shows only in the printed text; the exit code stays 0.
    return 0;
}
