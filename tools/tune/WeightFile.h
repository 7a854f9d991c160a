// The file that holds the strong search's evaluation weights (src/ai/MasterWeights.cpp):
// writing it in its fixed layout, one commented section per kind of term, and reading it back.
#pragma once

#include "ai/MasterWeights.h"

#include <string>

// The text of the weights file for `weights` (MasterTerm::Count pairs).
std::string formatWeightFile(const MasterWeight* weights);

// Reads the MasterTerm::Count pairs "{mg, eg}" of a weights file's table, in order; comments
// are skipped. False with a message in `error` when the text holds more or fewer pairs or a
// pair is malformed.
bool parseWeightFile(const std::string& text, MasterWeight* weights, std::string* error);

bool readWeightFile(const std::string& path, MasterWeight* weights, std::string* error);
bool writeWeightFile(const std::string& path, const MasterWeight* weights, std::string* error);
