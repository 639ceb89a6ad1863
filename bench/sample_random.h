#pragma once

#include <QtGlobal>
#include <random>
#include <vector>

namespace vellidor::sample {

// The one source of chance of a sample database. std::mt19937_64 gives the same stream on every
// library; the mappings to ranges below are our own, since the std:: distributions may differ
// from one library version to the next and the same seed must give the same file everywhere.
class Random {
public:
    explicit Random(quint64 seed) : engine_(seed) {}

    quint64 next() { return engine_(); }
    // 0 .. n-1; n > 0.
    int below(int n) { return int((static_cast<unsigned __int128>(engine_()) * quint64(n)) >> 64); }
    // low .. high, both included.
    int between(int low, int high) { return low + below(high - low + 1); }
    // [0, 1)
    double unit() { return double(engine_() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // Mean 0, spread 1, bell-shaped and bounded (|x| < 3.5): the sum of four uniform draws.
    double bell() { return (unit() + unit() + unit() + unit() - 2.0) * 1.7320508075688772; }

    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[size_t(below(int(from.size())))];
    }
    // An index drawn by the weights (each >= 0, their sum > 0).
    int weighted(const std::vector<double>& weights) {
        double total = 0;
        for (double w : weights) total += w;
        double r = unit() * total;
        for (size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i]) return int(i);
            r -= weights[i];
        }
        return int(weights.size()) - 1;
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace vellidor::sample
