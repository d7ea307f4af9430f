#pragma once

// Figures measured side by side with their floor: each iteration runs the figure once and
// its floor once, so that both see the same machine load, and the counters give both
// medians, the 99th percentiles and the ratios. On a noisy machine the ratio stays stable
// where the absolute times do not.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace velmora::bench {

class Samples {
public:
    void Reserve(std::size_t count) { ns_.reserve(count); }
    void Add(std::chrono::steady_clock::duration elapsed) {
        ns_.push_back(static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    }
    // The value below which `fraction` of the samples lie (nearest rank); 0 without samples.
    double Percentile(double fraction) {
        if (ns_.empty()) {
            return 0;
        }
        const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(ns_.size() - 1) + 0.5);
        std::nth_element(ns_.begin(), ns_.begin() + static_cast<std::ptrdiff_t>(rank), ns_.end());
        return ns_[rank];
    }

private:
    std::vector<double> ns_;
};

// Times one call of `work`.
template <class Work>
std::chrono::steady_clock::duration Time(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::steady_clock::now() - start;
}

// Runs `figure` and `floor` alternately, once each per iteration, and sets the counters
// median_us, p99_us, floor_median_us, floor_p99_us, ratio (median over floor median) and
// p99_over_median. `settle`, untimed, runs after each of them: it waits until what the last
// one started has ended, so that neither is timed while the other's tail still runs.
template <class Figure, class Floor, class Settle>
void SideBySide(benchmark::State& state, Figure&& figure, Floor&& floor, Settle&& settle) {
    Samples measured;
    Samples base;
    for (auto _ : state) {
        measured.Add(Time(figure));
        settle();
        base.Add(Time(floor));
        settle();
    }
    const double median = measured.Percentile(0.5);
    const double p99 = measured.Percentile(0.99);
    const double floorMedian = base.Percentile(0.5);
    state.counters["median_us"] = median / 1000;
    state.counters["p99_us"] = p99 / 1000;
    state.counters["floor_median_us"] = floorMedian / 1000;
    state.counters["floor_p99_us"] = base.Percentile(0.99) / 1000;
    state.counters["ratio"] = floorMedian > 0 ? median / floorMedian : 0;
    state.counters["p99_over_median"] = median > 0 ? p99 / median : 0;
}

template <class Figure, class Floor>
void SideBySide(benchmark::State& state, Figure&& figure, Floor&& floor) {
    SideBySide(state, figure, floor, [] {});
}

}  // namespace velmora::bench
