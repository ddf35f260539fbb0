/*
 * WriteDemoCard does all the work from one Random seeded by the device type. It shuffles a fixed
 * set of call types, then for each call draws the date, time, caller and length from that same
 * sequence. It builds and encodes the audio with SpeechLike and Recording, then writes the file at
 * the recorder's path. Each CardEntry becomes a record through CardRecord, and the records are
 * joined into CallLog.dat. Because every draw comes from one sequence, adding, removing or moving
 * a draw changes every later value on the card.
 */
#pragma once
// A realistic recorder card in a folder: a call log of a few dozen calls of every type, with
// recordings in every coding the recorder writes (GSM .xtr, IMA ADPCM .wav and .xtr, mu-law and
// A-law .xtr) holding speech-like audio, notes and marked segments, some marked calls, remarks
// and, for device type 1, a phone book. Deterministic: the same call always writes the same bytes.
// Used by the make_demo_card tool and by tests. Header-only so that both can include it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/TextCodec.h"
#include "support/audio/RecordingFiles.h"
#include "support/audio/TestEncoders.h"
#include "support/store/CardLogWriter.h"

namespace orvix::test {

struct DemoCardSummary {
    int records = 0;
    int recordings = 0;
    int contacts = 0;
};

namespace demo {

// A small deterministic generator (the card must not change between runs).
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed) {}
    // One step of a 32-bit linear congruential generator, wrapping modulo 2^32 through unsigned
    // overflow. The low 8 bits are dropped because the low bits of such a generator repeat with
    // short periods.
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Both ends are included: Between(2, 6) is 2 + Next() % 5, giving 2 to 6.
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1));
    }
    double Unit() { return (Next() & 0xFFFF) / 65535.0; }

private:
    uint32_t state_;
};

// Voiced syllables (a fundamental with formant-shaped harmonics) separated by short and long
// pauses, over a faint line hiss: it looks and sounds like speech on a telephone line.
inline std::vector<int16_t> SpeechLike(int seconds, uint32_t seed) {
    Random rng(seed);
    // 8000 samples per second, so a 10-second recording holds 80000 samples.
    const int total = seconds * 8000;
    std::vector<int16_t> pcm(static_cast<size_t>(total), 0);
    const double kPi = 3.14159265358979323846;
    // The audio opens with 800 to 2400 samples (0.1 to 0.3 s) of silence.
    int at = rng.Between(800, 2400);
    // Speech is built as phrases of 2 to 6 words, each word of 1 to 3 syllables. Every loop checks
    // the end of the buffer, so the last syllable may be cut short.
    while (at < total) {
        const int words = rng.Between(2, 6);
        for (int w = 0; w < words && at < total; ++w) {
            const int syllables = rng.Between(1, 3);
            for (int s = 0; s < syllables && at < total; ++s) {
                const int length = rng.Between(900, 2400);
                const double f0 = 95.0 + rng.Between(0, 120);
                const double formant1 = 300.0 + rng.Between(0, 600);
                const double formant2 = 900.0 + rng.Between(0, 1400);
                const double loudness = 2200.0 + rng.Between(0, 2600);
                for (int i = 0; i < length && at + i < total; ++i) {
                    const double t = i / 8000.0;
                    // A half-sine envelope rises from 0 to 1 and falls back over the syllable, so
                    // it starts and ends without a click.
                    const double envelope = std::sin(kPi * i / length);
                    double v = 0;
                    // Harmonics stop below 3400 Hz. For f0 = 100 that is h = 1 to 33.
                    for (int h = 1; h * f0 < 3400.0; ++h) {
                        const double f = h * f0;
                        // Two Gaussian bumps, 180 and 260 Hz wide, centred on the formants. The
                        // 0.05 / h term keeps every harmonic faintly audible, and adding h to the
                        // phase keeps the harmonics from lining up.
                        const double weight = std::exp(-std::pow((f - formant1) / 180.0, 2)) +
                                              0.6 * std::exp(-std::pow((f - formant2) / 260.0, 2)) +
                                              0.05 / h;
                        v += weight * std::sin(2 * kPi * f * t + h);
                    }
                    // The clamp to ±30000 leaves headroom, so the ±60 hiss added below cannot
                    // overflow int16.
                    pcm[static_cast<size_t>(at + i)] = static_cast<int16_t>(
                        std::clamp(v * loudness * envelope, -30000.0, 30000.0));
                }
                // Gaps are 100 to 600 samples after a syllable, 800 to 2000 after a word and 2400
                // to 6400 after a phrase.
                at += length + rng.Between(100, 600);
            }
            at += rng.Between(800, 2000);
        }
        at += rng.Between(2400, 6400);
    }
    for (auto& sample : pcm) {
        sample = static_cast<int16_t>(sample + rng.Between(-60, 60));
    }
    return pcm;
}

enum class Coding { kGsmXtr, kImaWav, kImaXtr, kMuLawXtr, kALawXtr };

// Only the .xtr codings carry the text, so the IMA .wav recording holds no notes or segments. The
// number given to MakeXtr differs for each coding.
inline std::string Recording(Coding coding, const std::vector<int16_t>& pcm,
                             const std::string& text) {
    switch (coding) {
        case Coding::kGsmXtr:
            return MakeXtr(EncodeGsmFrames(pcm), 49, text);
        case Coding::kImaWav:
            return MakeRecorderWav(EncodeImaAdpcm(pcm));
        case Coding::kImaXtr:
            return MakeXtr(EncodeImaAdpcm(pcm), 17, text);
        case Coding::kMuLawXtr:
            return MakeXtr(EncodeMuLaw(pcm), 7, text);
        case Coding::kALawXtr:
            return MakeXtr(EncodeALaw(pcm), 6, text);
    }
    return {};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Keeps at most size - 1 characters and pads with NULs to exactly size, so the field always ends
// in a NUL. For example "13800138000" in 30 bytes is 11 characters and 19 NULs.
inline std::string Field(const std::string& text, size_t size) {
    std::string out = text.substr(0, size - 1);
    out.resize(size, '\0');
    return out;
}

struct Caller {
    const char* number;
    const char* name;
};

// Entries with an empty name get no name on the card and are left out of the phone book.
constexpr Caller kCallers[] = {
    {"13800138000", "Alice Chen"}, {"13912345678", "Bob Martin"},  {"02088881234", "Carol Diaz"},
    {"075526789012", "Dev Patel"}, {"13687654321", "Emma Wright"}, {"18600001111", "Farid Haddad"},
    {"01065432100", "Grace Li"},   {"15011112222", "Hiro Sato"},   {"4008123456", ""},
    {"13322223333", ""},           {"8001#", "Front desk"},        {"*21#", ""},
};

// Notes the recorder keeps in .xtr files, ASCII and GBK.
inline std::vector<std::string> Notes() {
    return {"Customer asks about the March invoice",
            "Call back before Friday",
            "Delivery address changed",
            EncodeCodePage("客户要求回电", 936),
            "Order confirmed: 12 units",
            EncodeCodePage("合同已签", 936)};
}

}  // namespace demo

// Writes the card into `root` (created if missing; files of the same name are replaced).
inline DemoCardSummary WriteDemoCard(const std::filesystem::path& root, int devType) {
    using namespace demo;
    DemoCardSummary summary;
    // A different seed for each device type makes the two cards differ while each one stays the
    // same across runs.
    Random rng(devType == 1 ? 20240601u : 20240501u);
    // call type, how many
    const std::pair<uint8_t, int> plan[] = {{2, 16}, {4, 14}, {3, 8}, {5, 5},
                                            {6, 3},  {7, 4},  {8, 6}};
    // The plan expands to 16+14+8+5+3+4+6 = 56 calls.
    std::vector<uint8_t> types;
    for (const auto& [type, count] : plan) {
        types.insert(types.end(), static_cast<size_t>(count), type);
    }
    // Fisher–Yates from the end: position i - 1 swaps with one of the first i positions.
    for (size_t i = types.size(); i > 1; --i) {  // shuffled, the same way every time
        std::swap(types[i - 1], types[rng.Next() % i]);
    }
    const std::vector<std::string> notes = Notes();
    const Coding codings[] = {Coding::kGsmXtr, Coding::kImaWav, Coding::kImaXtr, Coding::kMuLawXtr,
                              Coding::kALawXtr};
    std::vector<std::vector<uint8_t>> records;
    int month = 5;
    int day = 6;
    for (size_t i = 0; i < types.size(); ++i) {
        const uint8_t type = types[i];
        CardEntry e;
        e.callType = type;
        e.year = 2024;
        // Short-circuiting means the first call keeps 6 May and never draws here. After that, a
        // draw of 0 (about one call in three) moves to the next day, and day 31 becomes day 1 of
        // the next month.
        if (i > 0 && rng.Between(0, 2) == 0 && ++day > 30) {
            day = 1;
            ++month;
        }
        e.month = month;
        e.day = day;
        e.hour = rng.Between(8, 20);
        e.minute = rng.Between(0, 59);
        // The second is not stored in the entry; it only goes into the recording's path.
        const int second = rng.Between(0, 59);
        // A caller is drawn even for labelled types, so the draw sequence does not depend on the
        // type.
        const demo::Caller& caller = kCallers[rng.Next() % std::size(kCallers)];
        const bool label = type == 5 || type == 6 || type == 7;
        e.number = label ? (type == 7 ? "TRIG" : "NOTE") : caller.number;
        e.name = devType == 0 && !label ? caller.name : "";
        // Calls 4, 13, 22 and so on, one in nine, are marked.
        e.mark = i % 9 == 4 ? 1 : 0;
        const bool recorded = type != 3;
        const int seconds = recorded ? rng.Between(4, 24) : 0;
        e.recordSeconds = seconds;
        // Type 3 calls have no recording and last 0 to 3 seconds. Every other call runs 0 to 4
        // seconds longer than its recording.
        e.callSeconds = type == 3 ? rng.Between(0, 3) : seconds + rng.Between(0, 4);
        if (recorded) {
            // The coding cycles by position, so every fifth call uses the same coding.
            const Coding coding = codings[i % std::size(codings)];
            const char* token = type == 4   ? "O"
                                : type == 5 ? "NOTE"
                                : type == 6 ? "N"
                                : type == 7 ? "TRIG"
                                            : "I";
            const char* extension = coding == Coding::kImaWav ? ".wav" : ".xtr";
            e.path = RecorderPath(devType, e, second, token, extension);
            // Two calls in three (i % 3 != 2) get a note. An even call of at least 8 seconds also
            // gets a segment: with seconds = 12 it reads "Bookmark at: 00:00:04" with start
            // 00:00:03 and end 00:00:09.
            std::string text;
            if (coding != Coding::kImaWav) {
                if (i % 3 != 2) {
                    text += notes[i % notes.size()] + "\r\n";
                }
                if (i % 2 == 0 && seconds >= 8) {
                    char segment[160];
                    std::snprintf(
                        segment, sizeof segment,
                        "Bookmark at:  00:00:%02d\r\n<bookmark><bstart>00:00:%02d</bstart>"
                        "<bend>00:00:%02d</bend><bookmark>\r\n",
                        seconds / 3, seconds / 4, seconds / 4 + seconds / 2);
                    text += segment;
                }
            }
            // The recorder path uses backslashes, which are turned into '/' for the host file
            // system.
            std::string relative = e.path;
            std::replace(relative.begin(), relative.end(), '\\', '/');
            WriteBytes(
                root / relative,
                Recording(coding, SpeechLike(seconds, static_cast<uint32_t>(1000 + i)), text));
            ++summary.recordings;
        }
        // On device type 1, calls 1, 9, 17 and so on get the ASCII remark, and calls 5, 13, 21 and
        // so on get the GBK one.
        if (devType == 1 && i % 4 == 1) {
            e.remark = i % 8 == 1 ? std::string("VIP customer") : EncodeCodePage("重要客户", 936);
        }
        records.push_back(CardRecord(devType, e));
    }
    std::string log = Concat(records);
    WriteBytes(root / "CallLog.dat", log);
    summary.records = static_cast<int>(records.size());

    if (devType == 1) {
        std::string book;
        int type = 0;
        for (const demo::Caller& c : kCallers) {
            if (c.name[0] == '\0') {
                continue;
            }
            // Each phone-book record is 155 bytes, zero except where set: byte 0 is 1, the number
            // sits in 30 bytes from offset 1, the name in 35 bytes from offset 91, and byte 126
            // cycles 0, 1, 2. The 12 callers include 3 without a name, which gives 9 contacts.
            std::string r(155, '\0');
            r[0] = 1;
            r.replace(1, 30, Field(c.number, 30));
            r.replace(91, 35, Field(c.name, 35));
            r[126] = static_cast<char>(type++ % 3);
            book += r;
            ++summary.contacts;
        }
        WriteBytes(root / "PhoneBook.dat", book);
    }
    return summary;
}

}  // namespace orvix::test
