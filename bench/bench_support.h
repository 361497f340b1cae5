// What the benchmarks share: a console reporter that also keeps each run's time, so a
// program can print its ratios and goals after the runs.
#pragma once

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
