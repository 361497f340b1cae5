// Checking a large bill before it is sent, and the sum the bill panel shows. Goal: a
// 1,000-line bill validated and summed in under 2 ms.
#include "core/models/invoice/invoice.h"
#include "core/rules/invoice_validation.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kLines = 1000;

// The two payments add up to the sum of the lines. The card part is that sum less 1000, so a small
// count makes it negative: a single line of 99.99 would give -900.01.
Invoice largeBill(int lines)
{
    Invoice invoice = Invoice::newBill();
    invoice.cashier = QStringLiteral("Јована Петровић");
    invoice.buyerId = QStringLiteral("10:123456789");
    for (int i = 0; i < lines; ++i) {
        Item item;
        item.name = QStringLiteral("Артикал број %1 /ком").arg(i);
        // Quantities run from 1.0 to 2.5 in steps of 0.25: i = 6 gives 2.5, i = 7 is back at 1.0.
        item.quantity = 1.0 + (i % 7) * 0.25;
        item.unitPrice = 99.99 + i;
        item.labels = {i % 2 ? QStringLiteral("Ђ") : QStringLiteral("Е")};
        // Every third line carries two labels: i = 0 gets Е and А, i = 3 gets Ђ and А.
        if (i % 3 == 0)
            item.labels.append(QStringLiteral("А"));
        item.totalAmount = item.unitPrice * item.quantity;
        item.gtin = QString::number(8600000000000LL + i);
        invoice.items.append(item);
    }
    const double total = invoiceLinesSum(invoice);
    invoice.payment = {Payment{total - 1000, PaymentType::Card}, Payment{1000, PaymentType::Cash}};
    return invoice;
}

const Invoice &bill()
{
    // Built once, on the first call; main makes that call before the benchmarks run, so building
    // the bill is not timed.
    static const Invoice invoice = largeBill(kLines);
    return invoice;
}

void validateAndSum(benchmark::State &state)
{
    const Invoice &invoice = bill();
    for (auto _ : state) {
        const ErrorResponse result = validateInvoiceRequest(invoice);
        benchmark::DoNotOptimize(result.modelState->isEmpty());
        benchmark::DoNotOptimize(invoiceLinesSum(invoice));
    }
}

void validationText(benchmark::State &state)
{
    const Invoice &invoice = bill();
    for (auto _ : state)
        benchmark::DoNotOptimize(validateInvoice(invoice));
}

BENCHMARK(validateAndSum)->Unit(benchmark::kMillisecond);
BENCHMARK(validationText)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // A bill with errors ends the run with 1, so the timings are always those of a bill that
    // passes.
    if (!validateInvoiceRequest(bill()).modelState->isEmpty()) {
        std::fprintf(stderr, "the benchmark bill does not pass validation\n");
        return 1;
    }
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const char *name : {"validateAndSum", "validationText"}) {
        // A benchmark left out by a filter has no entry here and gets no line.
        if (reporter.times.count(name))
            std::printf("%-16s %d lines, %d payments  %8.3f ms  (goal < 2 ms)\n", name, kLines,
                        int(bill().payment.size()), reporter.times[name]);
    }
    benchmark::Shutdown();
    return 0;
}
