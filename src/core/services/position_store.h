// Stores the selected table's bill at the middleware once its changes have come to rest: a
// quiet period after the last change of the bill starts one store, whatever screens are
// shown. Before another table's bill is loaded, and before the tables are listed, what
// still waits is stored at once.
#pragma once

#include "core/models/internal/position.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

class DataService;
class QTimer;

class PositionStore : public QObject
{
    Q_OBJECT
public:
    // Follows the state's bill; owned by the state.
    explicit PositionStore(DataService *state);

    // A change waits for its quiet period.
    bool pending() const;
    // Stores what waits now (nothing is sent when the stored bill is the same).
    QCoro::Task<> flush();
    // The tables as the middleware holds them, the selected table's bill stored first.
    QCoro::Task<QList<Position>> positions();
    // Its state was replaced (DataService::install): nothing more starts from here.
    void retire();

private:
    void billChanged();

    DataService *m_state;
    QTimer *m_quiet;
    bool m_retired = false;
};
