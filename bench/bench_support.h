// What the benchmarks share: for the Google Benchmark programs (ESIR_GOOGLE_BENCHMARK), a
// console reporter that also keeps each run's time, so a program can print its ratios and
// goals after the runs; for the widget benches, the bare list they are measured against.
#pragma once

#ifdef ESIR_GOOGLE_BENCHMARK
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeReporter : public benchmark::ConsoleReporter
{
public:
    // Real time per iteration, in the benchmark's own unit, by benchmark name.
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};
#endif

#include <QByteArray>
#include <QtGlobal>

namespace bench {

// The widget benches draw off screen unless told otherwise (QT_QPA_PLATFORM=xcb, say);
// called before the application is made.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace bench

#ifdef QT_WIDGETS_LIB
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>

namespace bench {

// The bare Qt list the list benches are measured against: names in a QStringListModel in a
// QListView of uniform rows, in a window the size of the program's list.
class BareList
{
public:
    explicit BareList(QSize size = QSize(600, 900))
    {
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        model = new QStringListModel(&window);
        view = new QListView;
        view->setUniformItemSizes(true);
        view->setModel(model);
        layout->addWidget(view);
        window.show();
    }

    // Shows the names as a list answer is shown: the model reset, laid out, the visible rows
    // painted.
    void show(const QStringList &names)
    {
        model->setStringList(names);
        view->doItemsLayout();
        view->viewport()->repaint();
    }

    // The text under key of every object of a JSON array, read the plain Qt way.
    static QStringList namesOf(const QByteArray &answer, const QString &key)
    {
        QStringList names;
        for (const QJsonValue &record : QJsonDocument::fromJson(answer).array())
            names << record.toObject().value(key).toString();
        return names;
    }

    QWidget window;
    QStringListModel *model;
    QListView *view;
};

} // namespace bench
#endif
