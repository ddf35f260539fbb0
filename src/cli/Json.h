#pragma once
// A minimal streaming JSON writer for the command-line tool's --json output (UTF-8 in, UTF-8 out).
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvix::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Int(int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // Shorthands for "key": value inside an object.
    JsonWriter& Field(std::string_view key, std::string_view value) {
        return Key(key).String(value);
    }
    JsonWriter& Field(std::string_view key, const char* value) { return Key(key).String(value); }
    JsonWriter& Field(std::string_view key, int64_t value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, int value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, bool value) { return Key(key).Bool(value); }

private:
    void BeforeValue();

    std::ostream& out_;
    std::vector<bool> firstInScope_;
    bool afterKey_ = false;
};

std::string JsonEscape(std::string_view utf8);

}  // namespace orvix::cli
