#include "Tuner.h"

#include "rules/Board.h"
#include "rules/Fen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace {

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// Golden-section search for the minimum of a function that falls, then rises, on [lo, hi].
template <class F> double minimise(F f, double lo, double hi) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    for (int i = 0; i < 60; ++i) {
        if (fc < fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = f(c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = f(d);
        }
    }
    return (a + b) / 2;
}

} // namespace

Tuner::Weights Tuner::fromTable(const MasterWeight* table) {
    Weights w(2 * MasterTerm::Count);
    for (int t = 0; t < MasterTerm::Count; ++t) {
        w[2 * t] = table[t].mg;
        w[2 * t + 1] = table[t].eg;
    }
    return w;
}

void Tuner::toTable(const Weights& weights, MasterWeight* table) {
    for (int t = 0; t < MasterTerm::Count; ++t)
        table[t] = {int(std::lround(weights[2 * t])), int(std::lround(weights[2 * t + 1]))};
}

bool Tuner::addPosition(const std::string& fen, double result, double reference,
                        std::string* error) {
    Board board;
    if (!setPositionFromFen(board, fen, error)) return false;
    MasterFeature features[MasterEvaluation::MaxFeatures];
    int phase = 0;
    const int n = MasterEvaluation(board).features(features, phase);
    // The features count from the side to move's view; the samples keep Red's.
    const int sign = board.sideToMove == Red ? 1 : -1;
    std::map<int, int> merged;
    for (int i = 0; i < n; ++i) merged[features[i].term] += sign * features[i].count;
    Sample s{};
    s.first = uint32_t(terms.size());
    for (const auto& [term, count] : merged) {
        if (count == 0) continue;
        terms.push_back(uint16_t(term));
        counts.push_back(float(count));
        ++s.size;
    }
    s.phase = uint8_t(phase);
    s.result = float(result);
    s.reference = float(reference);
    s.target = float(result);
    samples.push_back(s);
    return true;
}

bool Tuner::load(const std::string& path, int& skipped, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::string line;
    skipped = 0;
    while (std::getline(in, line)) {
        const size_t a = line.find(';');
        const size_t b = a == std::string::npos ? a : line.find(';', a + 1);
        if (b == std::string::npos) {
            ++skipped;
            continue;
        }
        try {
            const double result = std::stod(line.substr(a + 1, b - a - 1));
            const double reference = std::stod(line.substr(b + 1));
            if (!addPosition(line.substr(0, a), result, reference, nullptr)) ++skipped;
        } catch (const std::exception&) {
            ++skipped;
        }
    }
    return true;
}

double Tuner::evaluate(size_t i, const Weights& weights) const {
    const Sample& s = samples[i];
    double mg = 0, eg = 0;
    for (uint32_t j = s.first; j < s.first + s.size; ++j) {
        mg += weights[2 * terms[j]] * counts[j];
        eg += weights[2 * terms[j] + 1] * counts[j];
    }
    return (mg * s.phase + eg * (MasterTerm::MaxPhase - s.phase)) / MasterTerm::MaxPhase;
}

bool Tuner::inSubset(size_t i, Subset subset) const {
    switch (subset) {
    // In blocks of consecutive positions, so that the held-out ones come from other games.
    case Subset::Training:
        return i / 256 % 10 != 9;
    case Subset::Validation:
        return i / 256 % 10 == 9;
    default:
        return true;
    }
}

double Tuner::error(const Weights& weights, double k, Subset subset) const {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!inSubset(i, subset)) continue;
        const double d = samples[i].target - sigmoid(k * evaluate(i, weights));
        sum += d * d;
        ++n;
    }
    return n ? sum / n : 0;
}

double Tuner::fitScale(const Weights& weights) const {
    return minimise([&](double k) { return error(weights, k); }, 0.0001, 0.05);
}

double Tuner::blendTargets(double lambda) {
    auto referenceError = [&](double k) {
        double sum = 0;
        for (const Sample& s : samples) {
            const double d = s.result - sigmoid(k * s.reference);
            sum += d * d;
        }
        return sum;
    };
    const double k = minimise(referenceError, 0.0001, 0.05);
    for (Sample& s : samples)
        s.target = float((1 - lambda) * s.result + lambda * sigmoid(k * s.reference));
    return k;
}

void Tuner::setAnchor(const Weights& weights, double pull) {
    anchor = weights;
    decay = pull;
}

double Tuner::train(Weights& weights, double k, int steps, double rate) {
    const size_t n = weights.size();
    std::vector<double> m(n, 0), v(n, 0), gradient(n);
    std::vector<char> used(n, 0);
    for (size_t i = 0; i < samples.size(); ++i)
        for (uint32_t j = samples[i].first; j < samples[i].first + samples[i].size; ++j)
            used[2 * terms[j]] = used[2 * terms[j] + 1] = 1;
    used[2 * (MasterTerm::Material + PieceType::King)] = 0;
    used[2 * (MasterTerm::Material + PieceType::King) + 1] = 0;
    for (int term : frozen) used[2 * term] = used[2 * term + 1] = 0;
    const double beta1 = 0.9, beta2 = 0.999, epsilon = 1e-8;
    double loss = 0;
    for (int step = 1; step <= steps; ++step) {
        std::fill(gradient.begin(), gradient.end(), 0.0);
        loss = 0;
        size_t count = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (!inSubset(i, Subset::Training)) continue;
            const Sample& s = samples[i];
            const double p = sigmoid(k * evaluate(i, weights));
            const double d = s.target - p;
            loss += d * d;
            ++count;
            // d(error)/d(score), then spread over the terms by the blend.
            const double g = -2 * d * p * (1 - p) * k;
            const double gm = g * s.phase / MasterTerm::MaxPhase;
            const double ge = g * (MasterTerm::MaxPhase - s.phase) / MasterTerm::MaxPhase;
            for (uint32_t j = s.first; j < s.first + s.size; ++j) {
                gradient[2 * terms[j]] += gm * counts[j];
                gradient[2 * terms[j] + 1] += ge * counts[j];
            }
        }
        if (count == 0) return 0;
        loss /= count;
        const double c1 = 1 - std::pow(beta1, step), c2 = 1 - std::pow(beta2, step);
        for (size_t w = 0; w < n; ++w) {
            if (!used[w]) continue;
            double g = gradient[w] / count;
            if (decay > 0 && w < anchor.size()) g += 2 * decay * (weights[w] - anchor[w]);
            m[w] = beta1 * m[w] + (1 - beta1) * g;
            v[w] = beta2 * v[w] + (1 - beta2) * g * g;
            weights[w] -= rate * (m[w] / c1) / (std::sqrt(v[w] / c2) + epsilon);
        }
    }
    return loss;
}
