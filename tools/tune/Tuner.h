// Tuning the strong search's evaluation weights on positions with known outcomes: the error
// is the mean square difference between each position's target (its game's result, blended
// with a reference engine's score through the same curve) and a logistic curve of the
// evaluation, sigmoid(K * score); gradient descent (Adam) on every weight lowers it. The
// evaluation is linear in its weights, so each position is reduced once to the terms
// MasterEvaluation counts in it and the blend's phase.
#pragma once

#include "ai/MasterEvaluation.h"

#include <cstdint>
#include <string>
#include <vector>

class Tuner {
  public:
    // A weight vector: the middle-game value of term t at 2t, its endgame value at 2t + 1.
    using Weights = std::vector<double>;

    static Weights fromTable(const MasterWeight* table);
    static void toTable(const Weights& weights, MasterWeight* table); // rounded

    // Adds a position: its FEN, its game's result for Red (1, 0.5, 0) and a reference score
    // in centipawns from Red's side. False, with a message, on a bad FEN.
    bool addPosition(const std::string& fen, double result, double reference, std::string* error);
    // Reads "FEN;result;reference score" lines (as tools/tune/make_data.py writes them); a
    // line that does not parse is skipped and counted in `skipped`.
    bool load(const std::string& path, int& skipped, std::string* error);
    size_t size() const { return samples.size(); }

    // The evaluation of position i from Red's side under `weights`.
    double evaluate(size_t i, const Weights& weights) const;

    // A tenth of the positions (every tenth block of 256, so mostly whole games) is kept out
    // of training to measure the error on unseen ones.
    enum class Subset { All, Training, Validation };
    double error(const Weights& weights, double k, Subset subset = Subset::All) const;
    // The curve's K that fits `weights` best to the current targets.
    double fitScale(const Weights& weights) const;
    // Sets each target to (1 - lambda) * result + lambda * sigmoid(k * reference), with the k
    // that fits the reference scores to the results best; returns that k.
    double blendTargets(double lambda);

    // Pulls every weight toward `anchor` by decay * (weight - anchor)^2 added to the error,
    // so that terms seen in few positions stay near where they started.
    void setAnchor(const Weights& anchor, double decay);

    // Keeps a term's two weights as they are in train().
    void freeze(int term) { frozen.push_back(term); }

    // Adam steps over the training positions; weights of terms that never occur stay as they
    // are, and so does the king's material. Returns the training error of the last step.
    double train(Weights& weights, double k, int steps, double rate);

  private:
    struct Sample {
        uint32_t first; // into terms/counts
        uint16_t size;
        uint8_t phase;
        float result;
        float reference;
        float target;
    };
    std::vector<Sample> samples;
    std::vector<uint16_t> terms;
    std::vector<float> counts; // from Red's side
    Weights anchor;
    double decay = 0;
    std::vector<int> frozen;

    bool inSubset(size_t i, Subset subset) const;
};
