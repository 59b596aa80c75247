#include "versions_document.h"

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

constexpr int recursion_limit = 128;

// Thrown inside the reader only; the public function answers it as a value.
struct ReadError {
    std::string message;
};

using Windows = BedrockWindowsVersions;

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    BedrockWindowsVersions document() {
        auto result = read_struct(
            "struct BedrockVersionsFile", {"windows"}, [&](size_t) { return read_windows(); },
            [](auto& fields) { return std::move(*fields[0]); });
        if (const auto next = skip_whitespace()) throw peek_error("trailing characters");
        return result;
    }

private:
    // Generic struct reading from a map or from a sequence of its field values.
    template <typename Field, typename Assemble>
    Windows read_struct(std::string_view expected, std::vector<std::string_view> names, Field read_field,
                        Assemble assemble) {
        using Value = decltype(read_field(size_t{}));
        std::vector<std::optional<Value>> fields(names.size());
        const auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing a value");
        if (*peek == '{') {
            enter();
            ++index_;
            std::optional<ReadError> failure;
            try {
                read_map_fields(names, fields, read_field);
            } catch (const ReadError& error) {
                failure = error;
            }
            const auto end = end_map();
            leave();
            if (failure) throw *failure;
            if (end) throw *end;
            for (size_t i = 0; i < names.size(); ++i) {
                if (!fields[i]) throw error("missing field `" + std::string(names[i]) + "`");
            }
        } else if (*peek == '[') {
            enter();
            ++index_;
            std::optional<ReadError> failure;
            std::optional<size_t> short_at;
            try {
                for (size_t i = 0; i < names.size() && !short_at; ++i) {
                    if (next_element(i == 0))
                        fields[i] = read_field(i);
                    else
                        short_at = i;
                }
            } catch (const ReadError& error) {
                failure = error;
            }
            const auto end = failure ? std::nullopt : end_seq();
            leave();
            if (failure) throw *failure;
            if (end) throw *end;
            // Placed after the closing bracket, as the reader reports it.
            if (short_at) {
                throw error("invalid length " + std::to_string(*short_at) + ", expected " + std::string(expected) +
                            " with " + std::to_string(names.size()) + (names.size() == 1 ? " element" : " elements"));
            }
        } else {
            throw invalid_type(expected);
        }
        return assemble(fields);
    }

    template <typename Fields, typename Field>
    void read_map_fields(const std::vector<std::string_view>& names, Fields& fields, Field read_field) {
        for (bool first = true;; first = false) {
            const auto key = next_key(first);
            if (!key) return;
            const auto known = std::find(names.begin(), names.end(), *key);
            if (known == names.end()) {
                object_colon();
                skip_value();
                continue;
            }
            const auto i = static_cast<size_t>(known - names.begin());
            if (fields[i]) throw error("duplicate field `" + *key + "`");
            object_colon();
            fields[i] = read_field(i);
        }
    }

    struct WindowsField {
        std::optional<std::string> stable;
        std::optional<std::vector<std::string>> versions;
    };

    Windows read_windows() {
        return read_struct(
            "struct BedrockWindowsVersions", {"stable", "versions"},
            [&](size_t i) {
                WindowsField field;
                if (i == 0)
                    field.stable = read_string();
                else
                    field.versions = read_string_list();
                return field;
            },
            [](auto& fields) {
                return Windows{std::move(*fields[0]->stable), std::move(*fields[1]->versions)};
            });
    }

    std::vector<std::string> read_string_list() {
        const auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing a value");
        if (*peek != '[') throw invalid_type("a sequence");
        enter();
        ++index_;
        std::vector<std::string> list;
        for (bool first = true; next_element(first); first = false) list.push_back(read_string());
        const auto end = end_seq();
        leave();
        if (end) throw *end;
        return list;
    }

    std::string read_string() {
        const auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing a value");
        if (*peek != '"') throw invalid_type("a string");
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

    std::optional<std::string> next_key(bool first) {
        auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing an object");
        if (*peek == '}') return std::nullopt;
        if (!first) {
            if (*peek != ',') throw peek_error("expected `,` or `}`");
            ++index_;
            peek = skip_whitespace();
            if (!peek) throw peek_error("EOF while parsing a value");
            if (*peek == '}') throw peek_error("trailing comma");
        }
        if (*peek != '"') throw peek_error("key must be a string");
        ++index_;
        return parse_string();
    }

    void object_colon() {
        const auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing an object");
        if (*peek != ':') throw peek_error("expected `:`");
        ++index_;
    }

    bool next_element(bool first) {
        auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing a list");
        if (*peek == ']') return false;
        if (!first) {
            if (*peek != ',') throw peek_error("expected `,` or `]`");
            ++index_;
            peek = skip_whitespace();
            if (!peek) throw peek_error("EOF while parsing a value");
            if (*peek == ']') throw peek_error("trailing comma");
        }
        return true;
    }

    std::optional<ReadError> end_map() {
        const auto peek = skip_whitespace();
        if (peek == '}') {
            ++index_;
            return std::nullopt;
        }
        if (!peek) return peek_error("EOF while parsing an object");
        return peek_error(peek == ',' ? "trailing comma" : "trailing characters");
    }

    std::optional<ReadError> end_seq() {
        const auto peek = skip_whitespace();
        if (peek == ']') {
            ++index_;
            return std::nullopt;
        }
        if (!peek) return peek_error("EOF while parsing a list");
        if (peek == ',') {
            ++index_;
            if (skip_whitespace() == ']') return peek_error("trailing comma");
        }
        return peek_error("trailing characters");
    }

    std::string parse_string() {
        std::string result;
        for (;;) {
            if (index_ >= text_.size()) throw error("EOF while parsing a string");
            const char c = text_[index_++];
            if (c == '"') return result;
            if (static_cast<unsigned char>(c) < 0x20) {
                throw error("control character (\\u0000-\\u001F) found while parsing a string");
            }
            if (c != '\\') {
                result += c;
                continue;
            }
            if (index_ >= text_.size()) throw error("EOF while parsing a string");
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
                case 'u':
                    kestovar::helpers::append_utf8(result, parse_unicode_escape());
                    break;
                default:
                    throw error("invalid escape");
            }
        }
    }

    std::uint32_t parse_hex4() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (index_ >= text_.size()) throw error("EOF while parsing a string");
            const char c = text_[index_++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0) throw error("invalid escape");
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        return value;
    }

    std::uint32_t parse_unicode_escape() {
        const std::uint32_t first = parse_hex4();
        if (first >= 0xDC00 && first <= 0xDFFF) throw error("lone leading surrogate in hex escape");
        if (first < 0xD800 || first > 0xDBFF) return first;
        if (index_ + 1 >= text_.size() || text_[index_] != '\\' || text_[index_ + 1] != 'u') {
            throw error("unexpected end of hex escape");
        }
        index_ += 2;
        const std::uint32_t second = parse_hex4();
        if (second < 0xDC00 || second > 0xDFFF) throw error("lone leading surrogate in hex escape");
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    // Consumes a number; answers how the reader names it ("integer `5`").
    std::string parse_number() {
        const size_t start = index_;
        if (text_[index_] == '-') ++index_;
        if (index_ >= text_.size()) throw error("EOF while parsing a value");
        if (text_[index_] == '0') {
            ++index_;
            if (index_ < text_.size() && is_digit(text_[index_])) throw peek_error("invalid number");
        } else if (is_digit(text_[index_])) {
            while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
        } else {
            throw peek_error("invalid number");
        }
        bool is_float = false;
        if (index_ < text_.size() && text_[index_] == '.') {
            is_float = true;
            ++index_;
            if (index_ >= text_.size() || !is_digit(text_[index_])) throw peek_error("invalid number");
            while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
        }
        if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
            is_float = true;
            ++index_;
            if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
            if (index_ >= text_.size() || !is_digit(text_[index_])) throw peek_error("invalid number");
            while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
        }
        const std::string_view digits = text_.substr(start, index_ - start);
        if (!is_float) {
            if (digits.front() == '-') {
                std::int64_t value = 0;
                if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc{}) {
                    return "integer `" + std::to_string(value) + "`";
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec == std::errc{}) {
                    return "integer `" + std::to_string(value) + "`";
                }
            }
        }
        double value = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return "floating point `" + float_text(value) + "`";
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    void parse_ident(std::string_view rest) {
        for (const char expected : rest) {
            if (index_ >= text_.size()) throw error("EOF while parsing a value");
            if (text_[index_++] != expected) throw error("expected ident");
        }
    }

    // The found value's description for "invalid type" (consuming scalars, as the reader does).
    ReadError invalid_type(std::string_view expected) {
        const char c = text_[index_];
        std::string found;
        if (c == 'n') {
            ++index_;
            parse_ident("ull");
            found = "null";
        } else if (c == 't') {
            ++index_;
            parse_ident("rue");
            found = "boolean `true`";
        } else if (c == 'f') {
            ++index_;
            parse_ident("alse");
            found = "boolean `false`";
        } else if (c == '-' || is_digit(c)) {
            found = parse_number();
        } else if (c == '"') {
            ++index_;
            found = "string " + quoted_text(parse_string());
        } else if (c == '[') {
            found = "sequence";
        } else if (c == '{') {
            found = "map";
        } else {
            return peek_error("expected value");
        }
        return error("invalid type: " + found + ", expected " + std::string(expected));
    }

    void skip_value() {
        const auto peek = skip_whitespace();
        if (!peek) throw peek_error("EOF while parsing a value");
        const char c = *peek;
        if (c == 'n') {
            ++index_;
            parse_ident("ull");
        } else if (c == 't') {
            ++index_;
            parse_ident("rue");
        } else if (c == 'f') {
            ++index_;
            parse_ident("alse");
        } else if (c == '-' || is_digit(c)) {
            parse_number();
        } else if (c == '"') {
            ++index_;
            parse_string();
        } else if (c == '[') {
            enter();
            ++index_;
            for (bool first = true; next_element(first); first = false) skip_value();
            const auto end = end_seq();
            leave();
            if (end) throw *end;
        } else if (c == '{') {
            enter();
            ++index_;
            for (bool first = true; next_key(first); first = false) {
                object_colon();
                skip_value();
            }
            const auto end = end_map();
            leave();
            if (end) throw *end;
        } else {
            throw peek_error("expected value");
        }
    }

    void enter() {
        if (++depth_ > recursion_limit) throw error("recursion limit exceeded");
    }
    void leave() { --depth_; }

    // Errors name the line and the byte column of the last byte read, or, for errors
    // found by looking ahead, of the byte looked at.
    ReadError at(size_t end, const std::string& message) const {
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
        return {message + " at line " + std::to_string(line) + " column " + std::to_string(column)};
    }
    ReadError error(const std::string& message) const { return at(index_, message); }
    ReadError peek_error(const std::string& message) const { return at(std::min(text_.size(), index_ + 1), message); }

    std::string_view text_;
    size_t index_ = 0;
    int depth_ = 0;
};

}  // namespace

Result<BedrockWindowsVersions> parse_versions_document(std::string_view text) {
    try {
        return Reader(text).document();
    } catch (const ReadError& failure) {
        return Failure{failure.message};
    }
}

}  // namespace kestovar::commands
