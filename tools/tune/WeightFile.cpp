#include "WeightFile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

struct Section {
    const char* title;
    int start;
    int count;
    int perLine;
};

const char* const TypeNames[7] = {"King",    "Advisor", "Elephant", "Horse",
                                  "Chariot", "Cannon",  "Soldier"};

std::string squareTitle(int type) {
    return std::string(TypeNames[type]) +
           " by square: rows from the opposing back rank (0) to its own (9), files a..e "
           "(i..e mirrored)";
}

// Skips spaces and // comments.
void skipBlank(const std::string& text, size_t& at) {
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at]))) {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            while (at < text.size() && text[at] != '\n') ++at;
        } else {
            break;
        }
    }
}

bool readInt(const std::string& text, size_t& at, int& value) {
    skipBlank(text, at);
    size_t end = at;
    if (end < text.size() && text[end] == '-') ++end;
    const size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == digits || end - at > 9) return false;
    value = std::stoi(text.substr(at, end - at));
    at = end;
    return true;
}

bool expect(const std::string& text, size_t& at, char c) {
    skipBlank(text, at);
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

} // namespace

std::string formatWeightFile(const MasterWeight* weights) {
    using namespace MasterTerm;
    std::string squares[7];
    for (int t = 0; t < 7; ++t) squares[t] = squareTitle(t);
    const Section sections[] = {
        {"Material: King, Advisor, Elephant, Horse, Chariot, Cannon, Soldier", Material, 7, 7},
        {squares[0].c_str(), Square + 0 * SquaresPerType, SquaresPerType, Columns},
        {squares[1].c_str(), Square + 1 * SquaresPerType, SquaresPerType, Columns},
        {squares[2].c_str(), Square + 2 * SquaresPerType, SquaresPerType, Columns},
        {squares[3].c_str(), Square + 3 * SquaresPerType, SquaresPerType, Columns},
        {squares[4].c_str(), Square + 4 * SquaresPerType, SquaresPerType, Columns},
        {squares[5].c_str(), Square + 5 * SquaresPerType, SquaresPerType, Columns},
        {squares[6].c_str(), Square + 6 * SquaresPerType, SquaresPerType, Columns},
        {"Reach: chariot per empty square along its lines, horse per square it can go to, "
         "cannon per move or capture",
         ChariotReach, 3, 3},
        {"Cannon on the enemy king's file or rank: 0, 1, 2, 3 or more pieces between", CannonLine,
         4, 4},
        {"Missing advisors times enemy chariots, horses, cannons, soldiers across the river",
         GuardAdvisor, AttackerKinds, 4},
        {"Missing elephants times enemy chariots, horses, cannons, soldiers across the river",
         GuardElephant, AttackerKinds, 4},
        {"Tempo: the side to move", Tempo, 1, 1},
    };
    std::ostringstream out;
    out << "// The strong search's evaluation weights: {middle game, endgame} per term, in "
           "centipawns.\n"
           "// Written by quendar-tune (tools/tune), which reads this file back: keep one "
           "pair per term\n"
           "// in the order of MasterTerm (MasterWeights.h); the comments name the sections.\n"
           "#include \"ai/MasterWeights.h\"\n\n"
           "// clang-format off\n"
           "const MasterWeight MasterWeights[MasterTerm::Count] = {\n";
    for (const Section& s : sections) {
        out << "    // " << s.title << "\n";
        for (int i = 0; i < s.count; ++i) {
            if (i % s.perLine == 0) out << "   ";
            const MasterWeight w = weights[s.start + i];
            out << " {" << w.mg << ", " << w.eg << "},";
            if (i % s.perLine == s.perLine - 1 || i == s.count - 1) out << "\n";
        }
    }
    out << "};\n// clang-format on\n";
    return out.str();
}

bool parseWeightFile(const std::string& text, MasterWeight* weights, std::string* error) {
    const std::string opening = "MasterWeights[MasterTerm::Count] = {";
    size_t at = text.find(opening);
    if (at == std::string::npos) {
        if (error) *error = "no table \"" + opening + "\"";
        return false;
    }
    at += opening.size();
    for (int term = 0;; ++term) {
        skipBlank(text, at);
        if (at < text.size() && text[at] == '}') {
            if (term == MasterTerm::Count) return true;
            if (error)
                *error = "the table has " + std::to_string(term) + " pairs, not " +
                         std::to_string(MasterTerm::Count);
            return false;
        }
        MasterWeight w{};
        if (term >= MasterTerm::Count) {
            if (error)
                *error = "the table has more than " + std::to_string(MasterTerm::Count) + " pairs";
            return false;
        }
        if (!expect(text, at, '{') || !readInt(text, at, w.mg) || !expect(text, at, ',') ||
            !readInt(text, at, w.eg) || !expect(text, at, '}') || !expect(text, at, ',')) {
            if (error) *error = "pair " + std::to_string(term) + " is not \"{mg, eg},\"";
            return false;
        }
        weights[term] = w;
    }
}

bool readWeightFile(const std::string& path, MasterWeight* weights, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parseWeightFile(text.str(), weights, error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool writeWeightFile(const std::string& path, const MasterWeight* weights, std::string* error) {
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << formatWeightFile(weights);
        if (!out.flush()) {
            if (error) *error = "cannot write " + temporary;
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot replace " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
