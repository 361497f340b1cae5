/*
 * Answers the open-file question from a script. The constructor points the chooser hook at ask(),
 * which returns the stored path at once or, while holding, suspends until answered is emitted.
 */
#include "support/scripted_file_chooser.h"

#include <qcoro/qcorosignal.h>

ScriptedFileChooser::ScriptedFileChooser()
{
    files::setOpenFileChooser(
        [this](QString title, QStringList filters) { return ask(std::move(title), std::move(filters)); });
}

ScriptedFileChooser::~ScriptedFileChooser()
{
    // The installed hook captures this, so it is emptied before the object goes.
    files::setOpenFileChooser({});
}

void ScriptedFileChooser::answerWith(std::optional<QString> path)
{
    m_path = std::move(path);
    m_holding = false;
}

void ScriptedFileChooser::hold()
{
    m_holding = true;
}

QCoro::Task<std::optional<QString>> ScriptedFileChooser::ask(QString title, QStringList filters)
{
    ++m_asks;
    m_lastTitle = title;
    m_lastFilters = filters;
    Q_EMIT asked();
    if (!m_holding)
        co_return m_path;
    // Only an answer emitted after this wait has begun resumes it.
    const std::optional<QString> path = co_await qCoro(this, &ScriptedFileChooser::answered);
    co_return path;
}
