// The hand-started exchange of one kind of records (articles, categories or buyers) with the
// central server through the middleware: pull what changed, pull all, delete all on the
// device, push all. The middleware does the work; each button is one request under the
// blocking overlay, and the dialog closes with the outcome in an alert.
#pragma once

#include "ui/dialogs/kit_dialog.h"

#include <QPointer>
#include <QSize>

#include <qcoro/qcorotask.h>

#include <functional>

class DataService;

class CatalogueSyncDialog : public KitDialog
{
    Q_OBJECT
public:
    enum class Kind { Articles, Categories, Buyers };

    struct Options
    {
        Kind kind = Kind::Buyers;
        QSize buttonSize = QSize(220, 30);
        // Runs after a failed pull, before the lists reload (the category list fetches again).
        std::function<void()> onFailedPull;
    };

    // Objects: "syncDialog", the buttons "syncPullChanged", "syncPullAll", "syncDelete",
    // "syncPush" and "syncClose".
    CatalogueSyncDialog(DataService *state, Options options, QWidget *parent = nullptr);

    // Opens it on a layer of the context's window; a tap outside closes it.
    static CatalogueSyncDialog *open(QWidget *context, DataService *state, Options options);

    // The translation key of the message after a pull of that many records.
    static QString pulledKey(Kind kind, qint64 count);
    static QString pushedKey(Kind kind);

Q_SIGNALS:
    // The outcome alert was opened with this text (tests wait for it).
    void finished(const QString &title, const QString &message);

private:
    QCoro::Task<> pull(bool sync);
    QCoro::Task<> removeAll();
    QCoro::Task<> push();
    void finish(bool success, const QString &message);

    QPointer<DataService> m_state;
    Options m_options;
};
