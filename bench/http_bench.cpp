// The request routine against bare network-manager GETs of the same URL, in one run:
// 1,000 sequential requests each to an in-process stand-in. Goal: a ratio of at most 1.2.
#include "mw_standin.h"
#include "core/utils/env_config.h"
#include "core/utils/http_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

constexpr int kRequests = 1000;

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
    MwStandin standin;
    if (!standin.listen()) {
        std::fprintf(stderr, "the stand-in does not listen\n");
        return 1;
    }
    const QString url = standin.baseUrl().toString() + QStringLiteral("device");
    QNetworkAccessManager bare;

    // Warm-up: connections, the stand-in's routes, first-use costs of both paths.
    QCoro::waitFor(routineGets(url, 50));
    QCoro::waitFor(bareGets(&bare, QUrl(url), 50));

    // Alternating blocks, so that a change of machine load meanwhile hits both alike.
    constexpr int kBlocks = 10;
    QElapsedTimer timer;
    qint64 routineMs = 0;
    qint64 bareMs = 0;
    int routineOk = 0;
    int bareOk = 0;
    for (int block = 0; block < kBlocks; ++block) {
        timer.start();
        routineOk += QCoro::waitFor(routineGets(url, kRequests / kBlocks));
        routineMs += timer.restart();
        bareOk += QCoro::waitFor(bareGets(&bare, QUrl(url), kRequests / kBlocks));
        bareMs += timer.elapsed();
    }

    const double ratio = bareMs > 0 ? double(routineMs) / double(bareMs) : 0.0;
    std::printf("getFromApi:               %d requests in %lld ms (%d ok)\n", kRequests,
                static_cast<long long>(routineMs), routineOk);
    std::printf("QNetworkAccessManager GET: %d requests in %lld ms (%d ok)\n", kRequests,
                static_cast<long long>(bareMs), bareOk);
    std::printf("ratio: %.3f (goal: at most 1.2)\n", ratio);
    return routineOk == kRequests && bareOk == kRequests ? 0 : 1;
}
