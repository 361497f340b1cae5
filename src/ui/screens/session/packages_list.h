// The packages of one of the fiscal processor's queues, opened from the general
// information: a title over one card per package, in list order.
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QListView;

class PackagesList : public QWidget
{
    Q_OBJECT
public:
    // listHeight: the list's height (the window's height less 80).
    PackagesList(const QString &title, QList<Json> packages, int listHeight, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }

private:
    QListView *m_list = nullptr;
};

// Opens the list with myModal (the secondary pane on large windows, else a full-height
// sheet); completes when the sheet has closed, at once for the pane.
QCoro::Task<> showPackages(QWidget *context, QString title, QList<Json> packages);
