// orvix-cli's --json output stays valid JSON whatever text it carries: file names that are not
// UTF-8, control characters, quotes and NUL bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "cli/Json.h"
#include "support/CliRun.h"
#include "support/TempDir.h"
#include "support/store/RecordingStub.h"

namespace orvix {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Each text is written as a key, as that key's value and as the only string of an array, then
// parsed back: valid text must return unchanged, and invalid UTF-8 comes back with replacements
// whose count the table fixes, one for the two bytes of a truncated sequence but two for the
// overlong pair and three for the encoded surrogate.
TEST(JsonOutput, AnyTextParsesBackAsKeyAndValue) {
    std::string controls;
    // Bytes 1 to 0x1F, with 0x7F added below; NUL has its own case, built with an explicit length.
    for (char c = 1; c < 0x20; ++c) {
        controls += c;
    }
    controls += '\x7F';
    struct Case {
        const char* what;
        std::string text;
        std::string parsed;
    } cases[] = {
        {"quotes and backslashes", R"(say "hi" to C:\201108\)", R"(say "hi" to C:\201108\)"},
        {"control characters", controls, controls},
        {"NUL inside", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"valid UTF-8", "\xE4\xB8\xAD \xF0\x9F\x93\x9E", "\xE4\xB8\xAD \xF0\x9F\x93\x9E"},
        {"lone continuation", "a\x80z", "a" + kReplacement + "z"},
        {"bytes FE and FF", "123\xFE\xFF", "123" + kReplacement + kReplacement},
        {"truncated sequence", "\xE4\xB8-", kReplacement + "-"},
        {"truncated at the end", "x\xF0\x9F\x93", "x" + kReplacement},
        {"overlong", "\xC0\xAF", kReplacement + kReplacement},
        {"surrogate encoded in UTF-8", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        // Builds {text: text, "list": [text]} through the chained writer calls.
        cli::JsonWriter(out)
            .BeginObject()
            .Field(c.text, c.text)
            .Key("list")
            .BeginArray()
            .String(c.text)
            .EndArray()
            .EndObject();
        // With exceptions off, output that is not JSON becomes a discarded value, so the assertion
        // below can print it.
        const auto json = nlohmann::json::parse(out.str(), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << c.what << ": " << out.str();
        // value returns the default when the key is missing, so this passes only if the key parsed
        // back as expected too.
        EXPECT_EQ(json.value(c.parsed, ""), c.parsed) << c.what;
        EXPECT_EQ(json["list"], nlohmann::json::array({c.parsed})) << c.what;
        EXPECT_EQ(out.str().find('\n'), out.str().size() - 1) << c.what;  // one line
    }
}

// A command that fails half-way prints no half-written JSON.
TEST(JsonOutput, AnUnfinishedDocumentPrintsNothing) {
    std::ostringstream out;
    {
        cli::JsonWriter json(out);
        // The writer is destroyed with an object, an array and an inner object still open, and out
        // must then hold nothing, not even the opening brace.
        json.BeginObject().Field("added", 1).Key("records").BeginArray().BeginObject();
    }
    EXPECT_EQ(out.str(), "");
}

TEST(JsonOutput, ImportOfARecordingNamedInNoValidUtf8PrintsValidJson) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "home/Config");
    const auto folder = dir.Path() / "loose";
    // A file name holding byte FF, which is not valid UTF-8; import must still print JSON, with
    // the replacement character in both the number and the path.
    dir.Write("loose/20110801120000-I-123\xFF.wav", test::WavStubBytes(8252));

    const test::CliResult r =
        test::RunCli({"import", folder.string(), "--json"}, dir.Path() / "home");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << r.out;
    ASSERT_EQ(json["records"].size(), 1u) << r.out;
    EXPECT_EQ(json["records"][0]["number"], "123" + kReplacement);
    EXPECT_EQ(json["records"][0]["filePath"],
              folder.string() + "/20110801120000-I-123" + kReplacement + ".wav");
}

}  // namespace
}  // namespace orvix
