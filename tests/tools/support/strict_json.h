#ifndef SARVANE_STRICT_JSON_H
#define SARVANE_STRICT_JSON_H

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A JSON value as RFC 8259 defines it, read by a strict parser: NaN,
// Infinity, trailing commas, single quotes, leading zeros, control
// characters in strings, bytes that are not UTF-8, lone surrogate escapes
// and anything after the value are errors. Strings hold their value in
// UTF-8.
struct JsonValue {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    std::string text; // a number's text as written, or a string's value
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    double number() const;
    const JsonValue& operator[](const std::string& key) const; // throws when absent
    bool isNull() const { return kind == Kind::null; }
};

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The value of the whole text; throws JsonError at the first fault.
JsonValue parseStrictJson(const std::string& text);

#endif
