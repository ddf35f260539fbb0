#pragma once
// The command-line tool's --json output, built value by value (UTF-8 in, UTF-8 out). The whole
// document is written with a newline once its outermost value is complete. Text that is not valid
// UTF-8 (a file name from another system) is written with U+FFFD in place of the bad bytes, so the
// output is always valid JSON.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

namespace orvix::cli {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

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
    struct Document;

    std::ostream& out_;
    std::unique_ptr<Document> document_;
};

}  // namespace orvix::cli
