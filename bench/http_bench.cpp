// The request routine against bare network-manager GETs of the same URL, in one run:
// sequential requests to the stand-in program, which runs in a process of its own so its
// work sits in neither timing. Blocks of each alternate; the ratio of each pair of blocks
// is taken, and their median and range are printed. Goal: a ratio of at most 1.2.
#include "paired_timing.h"
#include "standin_process.h"

#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

constexpr int kBlocks = 30;
constexpr int kPerBlock = 100;
constexpr double kGoal = 1.2;

QCoro::Task<int> routineGets(QString url, int count)
{
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        const HttpResponse response = co_await HttpUtils::getFromApi(url);
        ok += response.status == 200 ? 1 : 0;
    }
    co_return ok;
}

QCoro::Task<int> bareGets(QNetworkAccessManager *manager, QUrl url, int count)
{
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkReply *reply = manager->get(QNetworkRequest(url));
        co_await qCoro(reply).waitForFinished();
        ok += reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200 ? 1 : 0;
        reply->readAll();
        reply->deleteLater();
    }
    co_return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    EnvConfig::setForTests({{QStringLiteral("API_KEY"), QStringLiteral("bench-key")},
                            {QStringLiteral("SN"), QStringLiteral("BENCH-1")}});
    bench::StandinProcess standin;
    if (!standin.start())
        return 1;
    const QString url = standin.baseUrl().toString() + QStringLiteral("device");
    QNetworkAccessManager bare;

    // Warm-up: connections, the stand-in's routes, first-use costs of both paths.
    QCoro::waitFor(routineGets(url, 50));
    QCoro::waitFor(bareGets(&bare, QUrl(url), 50));

    int routineOk = 0;
    int bareOk = 0;
    const bench::PairedResult result = bench::runPaired(
        kBlocks, [&] { routineOk += QCoro::waitFor(routineGets(url, kPerBlock)); },
        [&] { bareOk += QCoro::waitFor(bareGets(&bare, QUrl(url), kPerBlock)); });

    const int requests = kBlocks * kPerBlock;
    std::printf("%d requests each, in %d alternating blocks of %d, stand-in in its own process\n",
                requests, kBlocks, kPerBlock);
    std::printf("  getFromApi ok: %d, QNetworkAccessManager GET ok: %d\n", routineOk, bareOk);
    bench::printPaired("getFromApi, block of 100", "QNetworkAccessManager GET, block of 100", result, kGoal,
                       kBlocks);
    std::printf("  per request: %.1f us vs %.1f us\n", result.oursMs.median * 1000 / kPerBlock,
                result.baselineMs.median * 1000 / kPerBlock);
    return routineOk == requests && bareOk == requests ? 0 : 1;
}
