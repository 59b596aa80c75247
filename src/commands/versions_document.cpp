/*
 * Parses the versions document by recursive descent, straight from the bytes into
 * BedrockWindowsVersions, without building a JSON tree. The methods share one read position: each
 * looks past whitespace, consumes what it recognises and leaves the position where the next one
 * goes on. Known members are read by type, while unknown ones run through the same syntax checks
 * and are dropped. The first failure ends the parse and carries its line and column, so the order
 * of the checks decides which message the caller sees.
 */
#include "versions_document.h"

#include "game_versions.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "json_texts.h"

namespace kestovar::commands {
namespace {

using ipc::float_text;
using ipc::quoted_text;

// The deepest nesting of arrays and objects that is accepted. The root object is level 1, so an
// unknown member of it can hold 127 nested arrays, and one more fails.
constexpr int recursion_limit = 128;

using Windows = BedrockWindowsVersions;

// Holds the state of a single parse. The position only moves forward, so an instance serves for
// one call of document().
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The root is itself read as a struct with the single field `windows`. As read_struct also
    // takes sequences, [["1.0",["1.0"]]] gives the same result as the form with named members.
    // After the root value only whitespace may follow.
    Result<BedrockWindowsVersions> document() {
        KESTOVAR_TRY(result, read_struct(
                                 "struct BedrockVersionsFile", {"windows"}, [&](size_t) { return read_windows(); },
                                 [](auto& fields) { return std::move(*fields[0]); }));
        if (const auto next = skip_whitespace()) return peek_error("trailing characters");
        return result;
    }

private:
    // Generic struct reading from a map or from a sequence of its field values.
    template <typename Field, typename Assemble>
    Result<Windows> read_struct(std::string_view expected, std::vector<std::string_view> names, Field read_field,
                                Assemble assemble) {
        using Value = std::remove_cvref_t<decltype(read_field(size_t{}).value())>;
        // An empty slot means the field has not been seen yet. The map branch relies on this both
        // to find duplicates and to find missing fields.
        std::vector<std::optional<Value>> fields(names.size());
        const auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing a value");
        if (*peek == '{') {
            // The level is counted before the bracket is consumed, so a recursion error is placed
            // at the byte before the bracket.
            KESTOVAR_CHECK(enter());
            ++index_;
            const Result<void> read = read_map_fields(names, fields, read_field);
            const auto end = end_map();
            leave();
            // The failure of the field loop comes first. What end_map says after such a failure is
            // only a consequence of it and is dropped.
            if (!read.ok()) return read.failure();
            if (end) return *end;
            for (size_t i = 0; i < names.size(); ++i) {
                if (!fields[i]) return error("missing field `" + std::string(names[i]) + "`");
            }
        } else if (*peek == '[') {
            KESTOVAR_CHECK(enter());
            ++index_;
            const Result<std::optional<size_t>> read = read_seq_fields(names.size(), fields, read_field);
            // A short sequence stops right before its bracket, so end_seq succeeds there and the
            // length error follows. A sequence with too many elements fails in end_seq instead.
            const auto end = read.ok() ? end_seq() : std::nullopt;
            leave();
            if (!read.ok()) return read.failure();
            if (end) return *end;
            // Placed after the closing bracket, as the reader reports it.
            if (const auto short_at = read.value()) {
                return error("invalid length " + std::to_string(*short_at) + ", expected " + std::string(expected) +
                             " with " + std::to_string(names.size()) + (names.size() == 1 ? " element" : " elements"));
            }
        } else {
            return invalid_type(expected);
        }
        return assemble(fields);
    }

    // Reads members in whatever order they come until the closing brace, which it leaves for
    // end_map. Unknown names are skipped and may repeat.
    template <typename Fields, typename Field>
    Result<void> read_map_fields(const std::vector<std::string_view>& names, Fields& fields, Field read_field) {
        for (bool first = true;; first = false) {
            KESTOVAR_TRY(key, next_key(first));
            if (!key) return {};
            const auto known = std::find(names.begin(), names.end(), *key);
            if (known == names.end()) {
                KESTOVAR_CHECK(object_colon());
                KESTOVAR_CHECK(skip_value());
                continue;
            }
            const auto i = static_cast<size_t>(known - names.begin());
            // A duplicate is reported as soon as its key is read, before the colon and the value,
            // so a broken second value does not hide it.
            if (fields[i]) return error("duplicate field `" + *key + "`");
            KESTOVAR_CHECK(object_colon());
            KESTOVAR_TRY(field, read_field(i));
            fields[i] = std::move(field);
        }
    }

    // The fields given as a sequence; the index of the first one missing when it is short.
    template <typename Fields, typename Field>
    Result<std::optional<size_t>> read_seq_fields(size_t count, Fields& fields, Field read_field) {
        for (size_t i = 0; i < count; ++i) {
            KESTOVAR_TRY(more, next_element(i == 0));
            if (!more) return std::optional<size_t>(i);
            KESTOVAR_TRY(field, read_field(i));
            fields[i] = std::move(field);
        }
        return std::optional<size_t>();
    }

    // One type for both fields, since read_struct keeps all fields of a struct in one vector. The
    // index of the field decides which member is filled: 0 for `stable`, 1 for `versions`.
    struct WindowsField {
        std::optional<std::string> stable;
        std::optional<std::vector<std::string>> versions;
    };

    Result<Windows> read_windows() {
        return read_struct(
            "struct BedrockWindowsVersions", {"stable", "versions"},
            [&](size_t i) -> Result<WindowsField> {
                WindowsField field;
                if (i == 0) {
                    KESTOVAR_TRY(stable, read_string());
                    field.stable = std::move(stable);
                } else {
                    KESTOVAR_TRY(versions, read_string_list());
                    field.versions = std::move(versions);
                }
                return field;
            },
            [](auto& fields) {
                // Dereferencing is valid here because read_struct calls the assembler only when
                // every slot is filled, and slot i holds the member for index i.
                return Windows{std::move(*fields[0]->stable), std::move(*fields[1]->versions)};
            });
    }

    // Reads an array whose elements must all be strings. An empty array gives an empty list, and a
    // number or null among the elements fails as an invalid type.
    Result<std::vector<std::string>> read_string_list() {
        const auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing a value");
        if (*peek != '[') return invalid_type("a sequence");
        KESTOVAR_CHECK(enter());
        ++index_;
        std::vector<std::string> list;
        const Result<void> read = [&]() -> Result<void> {
            for (bool first = true;; first = false) {
                KESTOVAR_TRY(more, next_element(first));
                if (!more) return {};
                KESTOVAR_TRY(text, read_string());
                list.push_back(std::move(text));
            }
        }();
        if (!read.ok()) return read.failure();
        const auto end = end_seq();
        leave();
        if (end) return *end;
        return list;
    }

    Result<std::string> read_string() {
        const auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing a value");
        if (*peek != '"') return invalid_type("a string");
        // parse_string expects the position behind the opening quote.
        ++index_;
        return parse_string();
    }

    // --- syntax -------------------------------------------------------------------------

    std::optional<char> skip_whitespace() {
        while (index_ < text_.size()) {
            const char c = text_[index_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
            ++index_;
        }
        return std::nullopt;
    }

    // The next key of a map, or nothing at its end.
    Result<std::optional<std::string>> next_key(bool first) {
        auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing an object");
        // The brace stays unread, so that end_map can consume it.
        if (*peek == '}') return std::optional<std::string>();
        if (!first) {
            if (*peek != ',') return peek_error("expected `,` or `}`");
            ++index_;
            peek = skip_whitespace();
            if (!peek) return peek_error("EOF while parsing a value");
            // After a comma another key must follow. In {"a":1,} the comma is consumed and the
            // brace behind it is reported as the trailing comma.
            if (*peek == '}') return peek_error("trailing comma");
        }
        if (*peek != '"') return peek_error("key must be a string");
        ++index_;
        KESTOVAR_TRY(key, parse_string());
        return std::optional<std::string>(std::move(key));
    }

    Result<void> object_colon() {
        const auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing an object");
        if (*peek != ':') return peek_error("expected `:`");
        ++index_;
        return {};
    }

    // Says whether another element follows and moves past the comma before it, but does not read
    // the element. On false the closing bracket is still unread and is left to end_seq.
    Result<bool> next_element(bool first) {
        auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing a list");
        if (*peek == ']') return false;
        if (!first) {
            if (*peek != ',') return peek_error("expected `,` or `]`");
            ++index_;
            peek = skip_whitespace();
            if (!peek) return peek_error("EOF while parsing a value");
            if (*peek == ']') return peek_error("trailing comma");
        }
        return true;
    }

    // Consumes the closing brace; an empty result means success. Comparing the optional with a
    // character is false at the end of the text, so that case reaches the EOF message below.
    std::optional<Failure> end_map() {
        const auto peek = skip_whitespace();
        if (peek == '}') {
            ++index_;
            return std::nullopt;
        }
        if (!peek) return peek_error("EOF while parsing an object");
        return peek_error(peek == ',' ? "trailing comma" : "trailing characters");
    }

    std::optional<Failure> end_seq() {
        const auto peek = skip_whitespace();
        if (peek == ']') {
            ++index_;
            return std::nullopt;
        }
        if (!peek) return peek_error("EOF while parsing a list");
        // Reached when a sequence of fixed length has more behind its last field. In
        // ["1.0",["1.0"],3] the comma is consumed and the 3 is reported as trailing characters,
        // while a bracket directly after the comma is a trailing comma.
        if (peek == ',') {
            ++index_;
            if (skip_whitespace() == ']') return peek_error("trailing comma");
        }
        return peek_error("trailing characters");
    }

    // Decodes up to and including the closing quote; the opening one must already be consumed.
    // Bytes that are neither a quote, a backslash nor a control character are copied as they are,
    // so multi-byte characters pass through unchanged.
    Result<std::string> parse_string() {
        std::string result;
        for (;;) {
            if (index_ >= text_.size()) return error("EOF while parsing a string");
            const char c = text_[index_++];
            if (c == '"') return result;
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and count as a control character.
            if (static_cast<unsigned char>(c) < 0x20) {
                return error("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                result += c;
                continue;
            }
            if (index_ >= text_.size()) return error("EOF while parsing a string");
            const char escape = text_[index_++];
            switch (escape) {
                case '"':
                    result += '"';
                    break;
                case '\\':
                    result += '\\';
                    break;
                case '/':
                    result += '/';
                    break;
                case 'b':
                    result += '\b';
                    break;
                case 'f':
                    result += '\f';
                    break;
                case 'n':
                    result += '\n';
                    break;
                case 'r':
                    result += '\r';
                    break;
                case 't':
                    result += '\t';
                    break;
                case 'u': {
                    // A surrogate pair comes back as one code point, so both of its escapes are
                    // consumed here and appended as a single character.
                    KESTOVAR_TRY(code_point, parse_unicode_escape());
                    kestovar::helpers::append_utf8(result, code_point);
                    break;
                }
                default:
                    return error("invalid escape");
            }
        }
    }

    // Reads exactly four hex digits in either case, the highest first. For 00e9 the value goes 0,
    // 0, 14, 233.
    Result<std::uint32_t> parse_hex4() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (index_ >= text_.size()) return error("EOF while parsing a string");
            const char c = text_[index_++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0) return error("invalid escape");
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    }

    Result<std::uint32_t> parse_unicode_escape() {
        KESTOVAR_TRY(first, parse_hex4());
        if (first >= 0xDC00 && first <= 0xDFFF) return error("lone leading surrogate in hex escape");
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (index_ + 1 >= text_.size() || text_[index_] != '\\' || text_[index_ + 1] != 'u') {
            return error("unexpected end of hex escape");
        }
        index_ += 2;
        KESTOVAR_TRY(second, parse_hex4());
        if (second < 0xDC00 || second > 0xDFFF) return error("lone leading surrogate in hex escape");
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    // Consumes a number; answers how the reader names it ("integer `5`").
    Result<std::string> parse_number() {
        // The callers have already seen a minus sign or a digit here, so the first access is
        // within the text.
        const size_t start = index_;
        if (text_[index_] == '-') ++index_;
        if (index_ >= text_.size()) return error("EOF while parsing a value");
        if (text_[index_] == '0') {
            ++index_;
            // JSON allows no leading zeros: 01 fails at its second digit, while 0 and 0.5 go on.
            if (index_ < text_.size() && is_digit(text_[index_])) return peek_error("invalid number");
        } else if (is_digit(text_[index_])) {
            while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
        } else {
            return peek_error("invalid number");
        }
        bool is_float = false;
        if (index_ < text_.size() && text_[index_] == '.') {
            is_float = true;
            ++index_;
            // A fraction needs at least one digit, so "1." is refused; the exponent below has the
            // same rule.
            if (index_ >= text_.size() || !is_digit(text_[index_])) return peek_error("invalid number");
            while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
        }
        if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
            is_float = true;
            ++index_;
            if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
            if (index_ >= text_.size() || !is_digit(text_[index_])) return peek_error("invalid number");
            while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
        }
        const std::string_view digits = text_.substr(start, index_ - start);
        // Integers are read as signed 64-bit with a minus sign and as unsigned 64-bit without. One
        // that does not fit, such as 18446744073709551616, falls through and is described as
        // floating point.
        if (!is_float) {
            if (digits.front() == '-') {
                std::int64_t value = 0;
                if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc{}) {
                    return std::string("integer `" + std::to_string(value) + "`");
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc{}) {
                    return std::string("integer `" + std::to_string(value) + "`");
                }
            }
        }
        double value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return std::string("floating point `" + float_text(value) + "`");
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // Checks the rest of a literal whose first letter the caller has consumed. It does not look at
    // what follows, so in "nullx" the x is left for the next check.
    Result<void> parse_ident(std::string_view rest) {
        for (const char expected : rest) {
            if (index_ >= text_.size()) return error("EOF while parsing a value");
            if (text_[index_++] != expected) return error("expected ident");
        }
        return {};
    }

    // The found value's description for "invalid type" (consuming scalars, as the reader does).
    Failure invalid_type(std::string_view expected) {
        // The callers have just looked at a byte with skip_whitespace, so the position is within
        // the text.
        const char c = text_[index_];
        std::string found;
        if (c == 'n') {
            ++index_;
            // A scalar that is itself malformed reports its own syntax error, not the wrong type.
            if (auto ident = parse_ident("ull"); !ident.ok()) return std::move(ident).failure();
            found = "null";
        } else if (c == 't') {
            ++index_;
            if (auto ident = parse_ident("rue"); !ident.ok()) return std::move(ident).failure();
            found = "boolean `true`";
        } else if (c == 'f') {
            ++index_;
            if (auto ident = parse_ident("alse"); !ident.ok()) return std::move(ident).failure();
            found = "boolean `false`";
        } else if (c == '-' || is_digit(c)) {
            auto number = parse_number();
            if (!number.ok()) return std::move(number).failure();
            found = std::move(number).value();
        } else if (c == '"') {
            ++index_;
            auto text = parse_string();
            if (!text.ok()) return std::move(text).failure();
            found = "string " + quoted_text(text.value());
        } else if (c == '[') {
            // Arrays and objects are named without being read, so the error is placed before their
            // bracket.
            found = "sequence";
        } else if (c == '{') {
            found = "map";
        } else {
            return peek_error("expected value");
        }
        return error("invalid type: " + found + ", expected " + std::string(expected));
    }

    // Moves past one value of whatever type and keeps nothing of it. Strings and numbers go
    // through the full parsers, so a bad escape inside an ignored member still fails the document.
    Result<void> skip_value() {
        const auto peek = skip_whitespace();
        if (!peek) return peek_error("EOF while parsing a value");
        const char c = *peek;
        if (c == 'n') {
            ++index_;
            return parse_ident("ull");
        }
        if (c == 't') {
            ++index_;
            return parse_ident("rue");
        }
        if (c == 'f') {
            ++index_;
            return parse_ident("alse");
        }
        if (c == '-' || is_digit(c)) {
            KESTOVAR_TRY(number, parse_number());
            return {};
        }
        if (c == '"') {
            ++index_;
            KESTOVAR_TRY(text, parse_string());
            return {};
        }
        if (c == '[') {
            // Each nested array or object recurses into this method, so the level check is also
            // what bounds the use of the stack.
            KESTOVAR_CHECK(enter());
            ++index_;
            for (bool first = true;; first = false) {
                KESTOVAR_TRY(more, next_element(first));
                if (!more) break;
                KESTOVAR_CHECK(skip_value());
            }
            const auto end = end_seq();
            leave();
            if (end) return *end;
            return {};
        }
        if (c == '{') {
            KESTOVAR_CHECK(enter());
            ++index_;
            for (bool first = true;; first = false) {
                KESTOVAR_TRY(key, next_key(first));
                if (!key) break;
                KESTOVAR_CHECK(object_colon());
                KESTOVAR_CHECK(skip_value());
            }
            const auto end = end_map();
            leave();
            if (end) return *end;
            return {};
        }
        return peek_error("expected value");
    }

    // Level 128 still passes and level 129 fails. A container that was read to its closing bracket
    // gives its level back through leave().
    Result<void> enter() {
        if (++depth_ > recursion_limit) return error("recursion limit exceeded");
        return {};
    }
    void leave() { --depth_; }

    // Errors name the line and the byte column of the last byte read, or, for errors
    // found by looking ahead, of the byte looked at.
    Failure at(size_t end, const std::string& message) const {
        size_t line = 1;
        size_t column = 0;
        for (size_t i = 0; i < end; ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
        return {message + " at line " + std::to_string(line) + " column " + std::to_string(column),
                GameVersionsError::parse};
    }
    Failure error(const std::string& message) const { return at(index_, message); }
    // One byte further than error(), to cover the byte looked at but not consumed. The minimum
    // keeps an error at the end of the text on its last byte.
    Failure peek_error(const std::string& message) const { return at(std::min(text_.size(), index_ + 1), message); }

    // A view, so the caller's text must outlive the reader.
    std::string_view text_;
    // The number of bytes consumed, which is also the index of the next byte to read.
    size_t index_ = 0;
    int depth_ = 0;
};

}  // namespace

Result<BedrockWindowsVersions> parse_versions_document(std::string_view text) { return Reader(text).document(); }

}  // namespace kestovar::commands
