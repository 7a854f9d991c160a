// quendar-tune: tunes the strong search's evaluation weights on positions with known outcomes
// (see Tuner.h) and writes them back to the weights file the engine is built from.
//
//   quendar-tune --data positions.txt --out src/ai/MasterWeights.cpp [--steps 400]
//                [--rate 1] [--lambda 0.5] [--decay 1e-7] [--squares tune|keep]
//                [--weights FILE]
//
// It starts from the weights compiled in, or from --weights FILE; it prints the fitted curve
// and the error before and after on the training and the held-out positions. With --steps 0
// it only measures (and with --out rewrites the file in its standard layout).
#include "Tuner.h"
#include "WeightFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: quendar-tune [--data FILE] [--weights FILE] [--out FILE] "
                         "[--steps N] [--rate R] [--lambda L] [--decay D] [--squares tune|keep]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string data, weightsIn, out;
    int steps = 400;
    bool squares = true;
    double rate = 1.0, lambda = 0.5, decay = 1e-7;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        if (a == "--data")
            data = value;
        else if (a == "--weights")
            weightsIn = value;
        else if (a == "--out")
            out = value;
        else if (a == "--steps")
            steps = std::atoi(value);
        else if (a == "--rate")
            rate = std::atof(value);
        else if (a == "--lambda")
            lambda = std::atof(value);
        else if (a == "--decay")
            decay = std::atof(value);
        else if (a == "--squares")
            squares = std::string(value) == "tune";
        else
            return usage();
    }
    MasterWeight table[MasterTerm::Count];
    std::copy(MasterWeights, MasterWeights + MasterTerm::Count, table);
    std::string error;
    if (!weightsIn.empty() && !readWeightFile(weightsIn, table, &error)) {
        std::fprintf(stderr, "quendar-tune: %s\n", error.c_str());
        return 1;
    }
    Tuner::Weights weights = Tuner::fromTable(table);
    Tuner tuner;
    if (!data.empty()) {
        int skipped = 0;
        if (!tuner.load(data, skipped, &error)) {
            std::fprintf(stderr, "quendar-tune: %s\n", error.c_str());
            return 1;
        }
        std::printf("%zu positions (%d lines skipped)\n", tuner.size(), skipped);
    }
    if (tuner.size() > 0) {
        const double kReference = tuner.blendTargets(lambda);
        const double k = tuner.fitScale(weights);
        std::printf("curve: K %.5f for the evaluation, %.5f for the reference scores; "
                    "targets %.2f result + %.2f reference\n",
                    k, kReference, 1 - lambda, lambda);
        std::printf("before: error %.6f training, %.6f held out\n",
                    tuner.error(weights, k, Tuner::Subset::Training),
                    tuner.error(weights, k, Tuner::Subset::Validation));
        tuner.setAnchor(weights, decay);
        if (!squares)
            for (int t = MasterTerm::Square;
                 t < MasterTerm::Square + 7 * MasterTerm::SquaresPerType; ++t)
                tuner.freeze(t);
        const auto start = std::chrono::steady_clock::now();
        for (int done = 0; done < steps;) {
            const int chunk = std::min(100, steps - done);
            tuner.train(weights, k, chunk, rate);
            done += chunk;
            std::printf("step %d: error %.6f training, %.6f held out\n", done,
                        tuner.error(weights, k, Tuner::Subset::Training),
                        tuner.error(weights, k, Tuner::Subset::Validation));
            std::fflush(stdout);
        }
        Tuner::toTable(weights, table);
        const Tuner::Weights rounded = Tuner::fromTable(table);
        std::printf(
            "after (rounded): error %.6f training, %.6f held out, in %.1f s\n",
            tuner.error(rounded, k, Tuner::Subset::Training),
            tuner.error(rounded, k, Tuner::Subset::Validation),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Against the results alone, whatever the blend: comparable between runs.
        tuner.blendTargets(0);
        const Tuner::Weights initial = Tuner::fromTable(MasterWeights);
        std::printf("held out against the results alone: %.6f before, %.6f after\n",
                    tuner.error(initial, tuner.fitScale(initial), Tuner::Subset::Validation),
                    tuner.error(rounded, tuner.fitScale(rounded), Tuner::Subset::Validation));
    }
    if (!out.empty()) {
        if (!writeWeightFile(out, table, &error)) {
            std::fprintf(stderr, "quendar-tune: %s\n", error.c_str());
            return 1;
        }
        std::printf("wrote %s\n", out.c_str());
    }
    return 0;
}
