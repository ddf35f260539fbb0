/*
 * Handle takes each received line. It answers the greeting in every mode, then READ from the
 * parameter file, and otherwise drives a write. WRITE n opens a write and clears received_, each
 * SET i v fills one slot, and COMMIT n checks n against the open write. COMMIT also needs every
 * slot filled before it saves through SaveParameters. writing_ and received_ carry this state
 * between calls, so a write only succeeds in the order WRITE, SETs, COMMIT with the same number.
 */
#include "EmulatedRecorder.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace orvix::emulator {

// Values are in parameter index order: entry i is what READ reports as "PARAM i".
Parameters DefaultParameters() {
    return {0,  2, 5,  10, 0, 0,   0, 0, 0, 90, 10, 0,  0, 0, 2026, 1,
            15, 9, 30, 3,  5, 180, 0, 0, 0, 0,  0,  10, 1, 2, 3};
}

// Words are split on whitespace. The result is nullopt if the file cannot be opened, if any word
// is not an integer, or if the count is not exactly the array size. A file with 30 or 32 numbers
// is rejected.
std::optional<Parameters> LoadParameters(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    Parameters parameters{};
    std::string word;
    std::size_t count = 0;
    while (in >> word) {
        const auto value = device::ParseInt(word);
        if (!value || count == parameters.size()) {
            return std::nullopt;
        }
        parameters[count++] = *value;
    }
    if (count != parameters.size()) {
        return std::nullopt;
    }
    return parameters;
}

bool SaveParameters(const std::filesystem::path& file, const Parameters& parameters) {
    // Through a temporary file, so a reader never sees half a write.
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (int32_t value : parameters) {
            out << value << '\n';
        }
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    return !error;
}

EmulatedRecorder::EmulatedRecorder(std::filesystem::path file, Behaviour behaviour)
    : file_(std::move(file)), behaviour_(behaviour) {}

std::vector<std::string> EmulatedRecorder::Handle(const device::TextLine& line) {
    // An overlong line is refused before it is split into words.
    if (line.tooLong) {
        return {"ERR line too long"};
    }
    const auto words = device::Words(line.text);
    if (words.empty()) {
        return {};
    }
    // The greeting is checked before the Mute test, so a muted recorder still answers it.
    if (words[0] == "HELLO" && words.size() == 1) {
        return {device::kHelloAnswer};
    }
    if (behaviour_ == Behaviour::Mute) {
        return {};
    }
    if (words[0] == "READ" && words.size() == 1) {
        return Read();
    }
    // A new WRITE replaces any open one and discards values from earlier SETs.
    if (words[0] == "WRITE" && words.size() == 2 && device::ParseInt(words[1])) {
        writing_ = device::ParseInt(words[1]);
        received_ = {};
        return {};
    }
    if (words[0] == "SET" && words.size() == 3) {
        const auto index = device::ParseIndex(words[1]);
        const auto value = device::ParseInt(words[2]);
        // SET is refused unless a write is open. Setting the same index twice keeps the later
        // value.
        if (!writing_ || !index || !value) {
            return {"ERR bad parameter"};
        }
        received_[*index] = *value;
        return {};
    }
    if (words[0] == "COMMIT" && words.size() == 2) {
        return Commit(words);
    }
    return {"ERR unknown message"};
}

std::vector<std::string> EmulatedRecorder::Read() {
    // Garbage mode sends malformed PARAM lines, an overlong line, control bytes and near-miss OK
    // lines, but never a plain "OK READ".
    if (behaviour_ == Behaviour::Garbage) {
        return {"PARAM",
                "PARAM 3",
                "PARAM 31 7",
                "PARAM -1 7",
                "PARAM 5 x",
                "PARAM 5 99999999999",
                std::string(4000, 'Z'),
                "\x7f\x02PARAM 1 1\x01x",
                "OK",
                "OK READ 1"};
    }
    const auto parameters = LoadParameters(file_);
    if (!parameters) {
        return {"ERR parameter file"};
    }
    std::vector<std::string> answer;
    // One line per parameter, for example "PARAM 14 2026" with the defaults, followed by "OK
    // READ".
    for (std::size_t i = 0; i < parameters->size(); ++i) {
        answer.push_back("PARAM " + std::to_string(i) + " " + std::to_string((*parameters)[i]));
    }
    answer.emplace_back("OK READ");
    return answer;
}

std::vector<std::string> EmulatedRecorder::Commit(const std::vector<std::string_view>& words) {
    // Handle only calls this with two words, so words[1] exists.
    const auto number = device::ParseInt(words[1]);
    const bool sameWrite = writing_ && number && *number == *writing_;
    // The write is closed before any answer is chosen, so after any COMMIT, even a failed one, a
    // new WRITE is needed.
    writing_.reset();
    if (behaviour_ == Behaviour::Garbage) {
        return {"OK WRITTEN", "OK WRITTEN " + std::string(words[1]) + "0", "WRITTEN"};
    }
    if (!sameWrite) {
        return {"ERR no such write"};
    }
    Parameters parameters{};
    // Every slot must have been set since the matching WRITE. The first missing one fails the
    // commit and leaves the file untouched.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!received_[i]) {
            return {"ERR incomplete write"};
        }
        parameters[i] = *received_[i];
    }
    if (!SaveParameters(file_, parameters)) {
        return {"ERR parameter file"};
    }
    // The confirmation echoes the request number as it was received.
    return {"OK WRITTEN " + std::string(words[1])};
}

}  // namespace orvix::emulator
