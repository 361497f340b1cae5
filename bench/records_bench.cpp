// Reading and writing through our records against nlohmann's own parse and dump of the
// same text. Goal: the records cost at most twice the raw parse plus dump.
#include "core/models/article.h"
#include "core/models/invoice/invoice.h"
#include "core/models/json_rules.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string invoiceText(int lines)
{
    Json items = Json::array();
    for (int i = 0; i < lines; ++i) {
        Json item;
        item["name"] = "Артикал број " + std::to_string(i) + " /ком";
        item["quantity"] = 1.0 + (i % 7) * 0.25;
        item["unitPrice"] = 99.99 + i;
        item["labels"] = Json::array({i % 2 ? "Ђ" : "Е"});
        item["totalAmount"] = (99.99 + i) * (1.0 + (i % 7) * 0.25);
        item["gtin"] = std::to_string(8600000000000LL + i);
        item["plu"] = std::to_string(i + 1);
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
    invoice["payment"] = Json::array({{{"amount", 150000.0}, {"paymentType", "Cash"}}});
    invoice["invoiceNumber"] = nullptr;
    invoice["referentDocumentNumber"] = nullptr;
    invoice["referentDocumentDT"] = nullptr;
    invoice["options"] = {{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    invoice["items"] = items;
    invoice["nbsIpsQrCodeData"] = nullptr;
    return rec::dump(invoice);
}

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
    static const std::string text = invoiceText(1000);
    return text;
}

const std::string &articlesFixture()
{
    static const std::string text = articlesText(5000);
    return text;
}

void rawInvoice(benchmark::State &state)
{
    for (auto _ : state) {
        const Json j = Json::parse(invoiceFixture());
        benchmark::DoNotOptimize(j.dump());
    }
}

void recordsInvoice(benchmark::State &state)
{
    const QByteArray text = QByteArray::fromStdString(invoiceFixture());
    for (auto _ : state) {
        const Invoice invoice = invoiceFromJson(text);
        benchmark::DoNotOptimize(invoiceToJson(invoice));
    }
}

void rawArticles(benchmark::State &state)
{
    for (auto _ : state) {
        const Json j = Json::parse(articlesFixture());
        benchmark::DoNotOptimize(j.dump());
    }
}

void recordsArticles(benchmark::State &state)
{
    const QByteArray text = QByteArray::fromStdString(articlesFixture());
    for (auto _ : state) {
        const QList<Article> articles = rec::listFromText<Article>(text);
        benchmark::DoNotOptimize(rec::dumpBytes(rec::out(articles)));
    }
}

BENCHMARK(rawInvoice)->Unit(benchmark::kMillisecond);
BENCHMARK(recordsInvoice)->Unit(benchmark::kMillisecond);
BENCHMARK(rawArticles)->Unit(benchmark::kMillisecond);
BENCHMARK(recordsArticles)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *ours, const char *raw) {
        if (!reporter.times.count(ours) || !reporter.times.count(raw))
            return;
        const double r = reporter.times[ours] / reporter.times[raw];
        std::printf("%-16s %9.3f ms  vs raw parse+dump %9.3f ms  ratio %.2f (goal <= 2.00)\n", ours,
                    reporter.times[ours], reporter.times[raw], r);
    };
    std::printf("\n");
    ratio("recordsInvoice", "rawInvoice");
    ratio("recordsArticles", "rawArticles");
    benchmark::Shutdown();
    return 0;
}
