// The file chooser of the tests: answers at once with a path (or "cancelled"), or holds the
// question until the test answers it.
#pragma once

#include "core/platform/file_picking.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class ScriptedFileChooser : public QObject
{
    Q_OBJECT
public:
    // Installed as the chooser for its life; cancels every question until told otherwise.
    ScriptedFileChooser();
    ~ScriptedFileChooser() override;

    // Every question is answered at once with the path (none: cancelled).
    void answerWith(std::optional<QString> path);
    // Every question waits for answer().
    void hold();
    void answer(std::optional<QString> path) { Q_EMIT answered(path); }

    int asks() const { return m_asks; }
    QString lastTitle() const { return m_lastTitle; }
    QStringList lastFilters() const { return m_lastFilters; }

Q_SIGNALS:
    void asked();
    void answered(std::optional<QString> path);

private:
    QCoro::Task<std::optional<QString>> ask(QString title, QStringList filters);

    std::optional<QString> m_path;
    bool m_holding = false;
    int m_asks = 0;
    QString m_lastTitle;
    QStringList m_lastFilters;
};
