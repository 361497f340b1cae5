// Paired measurements: our path and its baseline are run in alternation, round after round,
// so that a change of machine load meanwhile hits both alike. Each round gives one ratio;
// the medians and the range of those ratios are printed beside the goal.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    Spread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

inline double millisecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct PairedResult
{
    Spread oursMs;
    Spread baselineMs;
    Spread ratio;
};

// `rounds` pairs of measurements that give their own figure (a time read at the X server,
// say); the order within a pair flips every round so neither side always runs on a warm
// cache left by the other. A negative figure is a failed measurement: the run stops there
// and `complete` is false.
struct PairedSamples
{
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    bool complete = true;
};

inline PairedSamples runPairedSamples(int rounds, const std::function<double()> &ours,
                                      const std::function<double()> &baseline)
{
    PairedSamples samples;
    for (int round = 0; round < rounds; ++round) {
        double o = 0;
        double b = 0;
        if (round % 2) {
            o = ours();
            b = o < 0 ? 0 : baseline();
        } else {
            b = baseline();
            o = b < 0 ? 0 : ours();
        }
        if (o < 0 || b < 0) {
            samples.complete = false;
            break;
        }
        samples.oursMs.push_back(o);
        samples.baselineMs.push_back(b);
    }
    return samples;
}

inline Spread ratiosOf(const std::vector<double> &ours, const std::vector<double> &baseline)
{
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < baseline.size(); ++i)
        if (baseline[i] > 0)
            ratios.push_back(ours[i] / baseline[i]);
    return spreadOf(ratios);
}

// The same for work timed here by the wall clock.
inline PairedResult runPaired(int rounds, const std::function<void()> &ours,
                              const std::function<void()> &baseline)
{
    const PairedSamples samples = runPairedSamples(
        rounds, [&ours] { return millisecondsOf(ours); }, [&baseline] { return millisecondsOf(baseline); });
    return {spreadOf(samples.oursMs), spreadOf(samples.baselineMs), ratiosOf(samples.oursMs, samples.baselineMs)};
}

// "name  12.3 ms (11.9-13.0)  vs baseline ...  ratio 1.23 (1.10-1.40)  goal <= 1.50: met"
inline void printPaired(const char *name, const char *baselineName, const PairedResult &r,
                        double goal, int rounds)
{
    std::printf("%s: median %.3f ms (range %.3f-%.3f)\n", name, r.oursMs.median, r.oursMs.low,
                r.oursMs.high);
    std::printf("%s: median %.3f ms (range %.3f-%.3f)\n", baselineName, r.baselineMs.median,
                r.baselineMs.low, r.baselineMs.high);
    std::printf("  ratio over %d alternating pairs: median %.2f (range %.2f-%.2f)   goal <= %.2f: %s\n",
                rounds, r.ratio.median, r.ratio.low, r.ratio.high, goal,
                r.ratio.median <= goal ? "met" : "missed");
}

} // namespace bench
