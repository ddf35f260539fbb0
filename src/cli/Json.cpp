/*
 * Builds the --json document as an nlohmann ordered_json tree in memory, so fields keep the order
 * they were written in. Begin pushes an empty container together with the pending key, Add puts
 * values into the innermost open container, and End pops a container into its parent. A value is
 * written to the stream, with a newline, only when no container is open. A pending key set through
 * Key is used up by the next Add or Begin.
 */
#include "cli/Json.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace orvix::cli {

namespace {

using Value = nlohmann::ordered_json;  // fields keep the order they were written in

}  // namespace

struct JsonWriter::Document {
    struct Container {
        Value value;
        // The key is kept from Begin until End, so the finished container lands under the right
        // name in its parent.
        std::string key;  // where it goes in its parent object
    };

    std::vector<Container> open;  // outermost first
    std::string key;              // for the next value in an object

    void Add(Value value, std::ostream& out) {
        if (open.empty()) {
            // Bytes that are not UTF-8 become U+FFFD instead of an exception or broken output.
            out << value.dump(-1, ' ', false, Value::error_handler_t::replace) << '\n';
            return;
        }
        Value& parent = open.back().value;
        if (parent.is_object()) {
            // Exchanging clears the key, so it cannot name a second value.
            parent[std::exchange(key, {})] = std::move(value);
        } else {
            // Arrays ignore the pending key.
            parent.push_back(std::move(value));
        }
    }

    void Begin(Value container) { open.push_back({std::move(container), std::exchange(key, {})}); }

    void End(std::ostream& out) {
        // An End with nothing open does nothing.
        if (open.empty()) {
            return;
        }
        // The container is moved off the stack before Add runs, so Add sees its parent as the
        // innermost open container.
        Container done = std::move(open.back());
        open.pop_back();
        key = std::move(done.key);
        Add(std::move(done.value), out);
    }
};

JsonWriter::JsonWriter(std::ostream& out) : out_(out), document_(std::make_unique<Document>()) {}

JsonWriter::~JsonWriter() = default;

JsonWriter& JsonWriter::BeginObject() {
    document_->Begin(Value::object());
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    document_->End(out_);
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    document_->Begin(Value::array());
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    document_->End(out_);
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    document_->key.assign(key);
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    document_->Add(Value(std::string(value)), out_);
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    document_->Add(Value(value), out_);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    document_->Add(Value(value), out_);
    return *this;
}

JsonWriter& JsonWriter::Null() {
    document_->Add(Value(nullptr), out_);
    return *this;
}

}  // namespace orvix::cli
