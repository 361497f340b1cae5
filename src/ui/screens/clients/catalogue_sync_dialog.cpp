/*
 * Runs one catalogue exchange per button press and reports how it ended. A table picks the
 * requests and message keys for the kind, so the pull, delete and push code is shared by articles,
 * categories and buyers. Each button starts a detached coroutine that waits under the loading
 * overlay, then checks that the dialog still exists and is visible before touching it. Pull and
 * push end in finish(), which closes the dialog and opens the alert; a successful delete closes it
 * silently.
 */
#include "ui/screens/clients/catalogue_sync_dialog.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/platform/async_utils.h"
#include "core/services/data_service.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Kind = CatalogueSyncDialog::Kind;

// The deletes of articles and categories answer a truth value that is always true: a
// failure throws, as it does for the buyers.
QCoro::Task<> deleteArticles()
{
    // Awaiting here drops the returned value, which gives the function the plain task type that
    // the table's removeAll pointer needs.
    co_await PosMwUtils::deleteAllArticles();
}

QCoro::Task<> deleteCategories()
{
    co_await PosMwUtils::deleteAllCategories();
}

// What differs between the kinds: the requests and the messages.
struct Endpoints
{
    // Answers the number of records pulled; true asks for the changed ones only, false for all of
    // them.
    QCoro::Task<qint64> (*pull)(bool sync);
    QCoro::Task<> (*removeAll)();
    QCoro::Task<> (*push)();
    const char *pulledKey;
    const char *pushedKey;
};

const Endpoints &endpointsOf(Kind kind)
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // across the coroutines' waits.
    static const Endpoints articles{&PosMwUtils::fetchAllArticles, &deleteArticles, &PosMwUtils::sendAllToServer,
                                    "syncArticleNr", "sendAllArticlesFinished"};
    static const Endpoints categories{&PosMwUtils::fetchAllCategories, &deleteCategories,
                                      &PosMwUtils::sendAllCategoriesToServer, "syncCategoryNr",
                                      "sendAllCategoriesFinished"};
    static const Endpoints buyers{&PosMwUtils::fetchAllClients, &PosMwUtils::deleteAllClients,
                                  &PosMwUtils::sendAllClientsToServer, "syncClientNr", "sendAllClientsFinished"};
    switch (kind) {
    case Kind::Articles:
        return articles;
    case Kind::Categories:
        return categories;
    case Kind::Buyers:
        // Buyers leave the switch and share the final return, which gives every path a result.
        break;
    }
    return buyers;
}

// The request under the blocking overlay: the failure's text, or none when it succeeded.
QCoro::Task<std::optional<QString>> failureOf(LoadingOverlay overlay, QCoro::Task<> (*request)())
{
    std::optional<QString> failure;
    try {
        // The request is started inside the try block, not by the caller, so an exception thrown
        // while it starts becomes a failure text just like one thrown while it runs.
        QCoro::Task<> work = overlay.during(request());
        co_await std::move(work);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return failure;
}

bool hasSerialNumber(const DataService *state)
{
    if (!state)
        return false;
    const Json &device = state->deviceData();
    // The lookup is made only on an object; for other JSON values the end iterator stands in, and
    // the repeated is_object() test below stops before it is used. A serial number stored as a
    // number counts as missing.
    const auto it = device.is_object() ? device.find("serialNumber") : device.end();
    return device.is_object() && it != device.end() && it->is_string();
}

} // namespace

QString CatalogueSyncDialog::pulledKey(Kind kind, qint64 count)
{
    // For articles, a count of 0 gives "syncNochange" and a count of 12 gives "syncArticleNr".
    return count == 0 ? QStringLiteral("syncNochange") : QLatin1String(endpointsOf(kind).pulledKey);
}

QString CatalogueSyncDialog::pushedKey(Kind kind)
{
    return QLatin1String(endpointsOf(kind).pushedKey);
}

CatalogueSyncDialog::CatalogueSyncDialog(DataService *state, Options options, QWidget *parent)
    : KitDialog(parent), m_state(state), m_options(std::move(options))
{
    setObjectName(QStringLiteral("syncDialog"));
    setTitle(l10n::tr(QStringLiteral("syncData")));

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("syncClose"));
    close->setIcon(kit::icon(QStringLiteral("close"), kit::textMuted(this)));
    close->setAutoRaise(true);
    close->setMinimumSize(kit::kMinTouch, kit::kMinTouch);
    connect(close, &QToolButton::clicked, this, [this] { done(QDialog::Rejected); });
    closeRow->addWidget(close);
    body()->addLayout(closeRow);

    // The requested height is a wish: the default of 30 gives way to kMinTouch where that is
    // larger. The width is settled per button, once its text is known.
    const QSize size(m_options.buttonSize.width(), std::max(m_options.buttonSize.height(), kit::kMinTouch));
    const auto button = [&](const char *name, const char *key, const char *icon, auto &&onClick) {
        auto *b = new KitButton(l10n::tr(QLatin1String(key)), this);
        b->setObjectName(QLatin1String(name));
        b->setIconName(QLatin1String(icon));
        // At least the size asked for, and wide enough for its text in every language.
        b->setMinimumSize(size);
        b->setFixedHeight(size.height());
        b->setMinimumWidth(std::max(size.width(), b->sizeHint().width()));
        connect(b, &KitButton::clicked, this, onClick);
        body()->addWidget(b, 0, Qt::AlignHCenter);
    };
    body()->setSpacing(5);
    // The two pull buttons differ only in the flag, true for changed records and false for all.
    button("syncPullChanged", "pullChanged", "check",
           [this] { async::startDetached(pull(true), QStringLiteral("sync pull")); });
    button("syncPullAll", "pullAll", "check",
           [this] { async::startDetached(pull(false), QStringLiteral("sync pull")); });
    button("syncDelete", "deleteFromDevice", "delete",
           [this] { async::startDetached(removeAll(), QStringLiteral("sync delete")); });
    button("syncPush", "pushToWebWeb", "chevron_right",
           [this] { async::startDetached(push(), QStringLiteral("sync push")); });
}

CatalogueSyncDialog *CatalogueSyncDialog::open(QWidget *context, DataService *state, Options options)
{
    auto *dialog = new CatalogueSyncDialog(state, std::move(options));
    kit::DialogOptions layer;
    // Because a tap outside can close the dialog while a request is running, the coroutines test
    // its visibility after waiting, not just its existence.
    layer.barrierDismissible = true;
    async::startDetached(kit::openDialog(context, dialog, layer), QStringLiteral("sync dialog"));
    return dialog;
}

// Closes first, then alerts, then signals. The order matters to listeners: when finished()
// arrives, the dialog is done and the alert has been started.
void CatalogueSyncDialog::finish(bool success, const QString &message)
{
    const QString title = l10n::tr(success ? QStringLiteral("success") : QStringLiteral("error"));
    // Looked up before done(), and preferably the parent, so that the alert does not hang on the
    // dialog that is closing.
    QWidget *context = parentWidget() ? parentWidget() : window();
    done(success ? QDialog::Accepted : QDialog::Rejected);
    AlertOptions options;
    options.title = title;
    options.context = context;
    async::startDetached(showAlertDialog(message, std::move(options)), QStringLiteral("sync outcome"));
    Q_EMIT finished(title, message);
}

QCoro::Task<> CatalogueSyncDialog::pull(bool sync)
{
    // Without the device's serial number the server cannot tell which shop asks.
    if (!hasSerialNumber(m_state))
        co_return;
    // The dialog may be destroyed during the wait, so members may be used afterwards only once
    // this pointer has been tested.
    const QPointer<CatalogueSyncDialog> self(this);
    LoadingOverlay overlay = LoadingOverlay::of(this);
    qint64 count = 0;
    QString failure;
    bool ok = true;
    try {
        QCoro::Task<qint64> work = overlay.during(endpointsOf(m_options.kind).pull(sync));
        count = co_await std::move(work);
    } catch (const std::exception &error) {
        ok = false;
        failure = QString::fromUtf8(error.what());
    }
    // A dialog closed in the meantime gets no alert and no signal; the pointer must be tested
    // before the visibility.
    if (!self || !self->isVisible())
        co_return;
    if (!ok && m_options.onFailedPull)
        m_options.onFailedPull();
    // The lists reload after a failed pull too, once onFailedPull has run.
    if (m_state)
        m_state->updateClients();
    if (!ok) {
        finish(false, failure);
        co_return;
    }
    // The count fills the placeholder "p": 12 pulled articles translate "syncArticleNr" with p =
    // "12".
    finish(true, l10n::tr(pulledKey(m_options.kind, count), {{QStringLiteral("p"), QString::number(count)}}));
}

QCoro::Task<> CatalogueSyncDialog::removeAll()
{
    const QPointer<CatalogueSyncDialog> self(this);
    YesNoDialog::Options ask;
    ask.confirmText = l10n::tr(QStringLiteral("yes"));
    ask.cancelText = l10n::tr(QStringLiteral("no"));
    ask.buttonWidth = 100;
    auto *question = new YesNoDialog(std::move(ask));
    question->setObjectName(QStringLiteral("syncDeleteQuestion"));
    QCoro::Task<int> asking = kit::openDialog(this, question);
    const int answer = co_await std::move(asking);
    // Only an explicit yes goes on; a question closed in another way counts as no, and the sync
    // dialog stays open for another choice.
    if (!self || answer != QDialog::Accepted)
        co_return;
    QCoro::Task<std::optional<QString>> deleting = failureOf(LoadingOverlay::of(this), endpointsOf(m_options.kind).removeAll);
    const std::optional<QString> failure = co_await std::move(deleting);
    if (!self || !self->isVisible())
        co_return;
    if (failure) {
        finish(false, *failure);
        co_return;
    }
    if (m_state)
        m_state->updateClients();
    // Success is not announced by an alert. The signal still goes out, with two empty texts, so a
    // listener learns that the deletion is over.
    done(QDialog::Accepted);
    Q_EMIT finished(QString(), QString());
}

QCoro::Task<> CatalogueSyncDialog::push()
{
    const QPointer<CatalogueSyncDialog> self(this);
    // The overlay and the request's function pointer are handed over by value, so failureOf does
    // not depend on the dialog while it waits.
    QCoro::Task<std::optional<QString>> pushing = failureOf(LoadingOverlay::of(this), endpointsOf(m_options.kind).push);
    const std::optional<QString> failure = co_await std::move(pushing);
    if (!self || !self->isVisible())
        co_return;
    // The lists keep what they show: a push changes nothing on the device.
    finish(!failure, failure ? *failure : l10n::tr(pushedKey(m_options.kind)));
}
