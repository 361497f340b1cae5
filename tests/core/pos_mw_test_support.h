// What the endpoint tests share: an in-process stand-in on a free port that the request
// routine is pointed at, and a way to await an endpoint that may throw.
#pragma once

#include "mw_standin.h"
#include "support/test_standin.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/time_outs.h"

#include <QStringList>
#include <QTcpServer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// Outcomes by name in failure messages.
inline char *toString(HttpOutcome outcome)
{
    switch (outcome) {
    case HttpOutcome::answered:
        return qstrdup("answered");
    case HttpOutcome::timedOut:
        return qstrdup("timedOut");
    case HttpOutcome::transportFailure:
        return qstrdup("transportFailure");
    case HttpOutcome::unreadableReply:
        return qstrdup("unreadableReply");
    case HttpOutcome::notSent:
        return qstrdup("notSent");
    }
    return qstrdup("?");
}

namespace pos_mw_testing {

inline const QString kApiKey = QStringLiteral("test-api-key");

// A POST with that body, as a control route of the stand-in receives it.
inline StandinRequest controlBody(const QByteArray &json)
{
    StandinRequest request;
    request.method = "POST";
    request.body = json;
    return request;
}

// Collects the lines of the "esir.http" category while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &message) {
                if (s_lines && QByteArrayView(context.category) == "esir.http")
                    s_lines->append(message);
            });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous = nullptr;
};

// The outcome of an awaited endpoint: its value, or what it threw. Awaiting inside a
// coroutine that catches keeps an exception from hanging QCoro::waitFor.
template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;

    // The exception as E; nothing when it threw nothing or something else.
    template<typename E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E &e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

template<typename T>
Outcome<T> outcome(QCoro::Task<T> task)
{
    return QCoro::waitFor([](QCoro::Task<T> inner) -> QCoro::Task<Outcome<T>> {
        // No co_await inside a braced initializer: GCC 12 destroys its temporary twice.
        try {
            T value = co_await std::move(inner);
            co_return Outcome<T>{std::move(value), nullptr};
        } catch (...) {
            co_return Outcome<T>{std::nullopt, std::current_exception()};
        }
    }(std::move(task)));
}

inline Outcome<std::monostate> outcome(QCoro::Task<> task)
{
    return QCoro::waitFor([](QCoro::Task<> inner) -> QCoro::Task<Outcome<std::monostate>> {
        try {
            co_await std::move(inner);
            co_return Outcome<std::monostate>{std::monostate{}, nullptr};
        } catch (...) {
            co_return Outcome<std::monostate>{std::nullopt, std::current_exception()};
        }
    }(std::move(task)));
}

// A value that must come: fails the test with the exception's text otherwise.
template<typename T>
T valueOf(QCoro::Task<T> task)
{
    Outcome<T> result = outcome(std::move(task));
    if (result.error) {
        try {
            std::rethrow_exception(result.error);
        } catch (const std::exception &e) {
            qFatal("the endpoint threw: %s", e.what());
        }
    }
    return std::move(*result.value);
}

// The stand-in, listening, with the client configured for it (and its key checked).
class StandinSession
{
public:
    StandinSession()
    {
        timeouts::setScaleForTests(0.02); // 60 s becomes 1.2 s
        if (!standin.listen())
            qFatal("the stand-in does not listen");
        standin.setApiKey(kApiKey);
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), standin.baseUrl().toString()}});
        HttpUtils::setBaseUrl(standin.baseUrl().toString());
    }
    ~StandinSession()
    {
        HttpUtils::setBaseUrl(std::nullopt);
        EnvConfig::unloadForTests();
    }

    // Points the client at a port where nobody listens.
    void pointAtNothing()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        HttpUtils::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
    }
    void pointAtStandin() { HttpUtils::setBaseUrl(standin.baseUrl().toString()); }

    void fault(const QString &path, const QByteArray &method, std::optional<int> status,
               std::optional<QByteArray> body = std::nullopt, int delayMs = 0)
    {
        StandinFault f;
        f.path = path;
        f.method = method;
        f.status = status;
        f.body = std::move(body);
        f.delayMs = delayMs;
        standin.addFault(f);
    }

    // The last request the stand-in received.
    StandinRequest last() const
    {
        const QList<StandinRequest> all = standin.receivedRequests();
        return all.isEmpty() ? StandinRequest{} : all.last();
    }
    Json lastBody() const { return rec::parse(last().body); }
    // How many requests to the path (without query) the stand-in received.
    int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const StandinRequest &request : standin.receivedRequests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // The path and query as they came over the wire.
    QString lastTarget() const
    {
        const StandinRequest r = last();
        QString target = r.path;
        if (!r.query.isEmpty())
            target += u'?' + r.query.toString(QUrl::FullyEncoded);
        return target;
    }

    TestShopStandin standin;
};

} // namespace pos_mw_testing
