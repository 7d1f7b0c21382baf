/*
 * Reads JSON text by recursive descent and builds a tree of JsonValue, stopping with a JsonError
 * at the first departure from the grammar. The parser keeps one read position that moves forward
 * through the text; value() looks at the next character, picks the reader for that kind and calls
 * itself for the contents of arrays and objects. Strings are decoded to UTF-8 while they are read,
 * but a number stays as its source text until JsonValue::number() converts it. The accessors at
 * the end check the kind before they hand out data.
 */
#include "strict_json.h"

#include <cstdlib>

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : s(text) {}

    JsonValue document()
    {
        // value() stops right after the value, so the two steps below are what reject leftovers
        // such as "1 2" or "truex".
        JsonValue v = value();
        space();
        if (at != s.size())
            fail("text after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw JsonError(what + " at offset " + std::to_string(at));
    }
    void space()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    // Skips blanks first, then consumes c only if it comes next. On false the blanks are gone but
    // the character is still unread, so callers can try something else.
    bool take(char c)
    {
        space();
        if (at < s.size() && s[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!take(c))
            fail(std::string("expected '") + c + "'");
    }
    // Matches a bare prefix and does not look at what follows: "nullx" passes here and fails in
    // the caller, which finds the x where it wants a comma, a bracket or the end.
    bool word(const char* w)
    {
        const std::string text(w);
        if (s.compare(at, text.size(), text) != 0)
            return false;
        at += text.size();
        return true;
    }
    // Calls itself once per nesting level, so stack use grows with the depth of the text.
    JsonValue value()
    {
        space();
        if (at >= s.size())
            fail("no value");
        JsonValue v;
        const char c = s[at];
        if (c == '{') {
            ++at;
            v.kind = JsonValue::Kind::object;
            // The empty object is handled apart because the loop below demands a name after each
            // comma; that demand is what turns {"a":1,} into an error.
            if (take('}'))
                return v;
            do {
                space();
                if (at >= s.size() || s[at] != '"')
                    fail("expected a member name");
                const std::string key = string();
                expect(':');
                // emplace leaves an existing member alone and reports false, so a repeated name is
                // an error instead of one value silently winning.
                if (!v.members.emplace(key, value()).second)
                    fail("member '" + key + "' twice");
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++at;
            v.kind = JsonValue::Kind::array;
            // As for objects: after a comma value() must find an element, so in [1,] the bracket
            // reaches number() and fails there.
            if (take(']'))
                return v;
            do
                v.items.push_back(value());
            while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind = JsonValue::Kind::string;
            v.text = string();
        } else if (word("null")) {
        } else if (word("true") || word("false")) {
            v.kind = JsonValue::Kind::boolean;
            // Both words end in e; the letter before it tells them apart, u in true and s in
            // false.
            v.boolean = s[at - 1] == 'e' && s[at - 2] == 'u';
        } else {
            // Whatever matched nothing above lands here, so number() also reports input such as
            // NaN or a single quote.
            v.kind = JsonValue::Kind::number;
            v.text = number();
        }
        return v;
    }
    std::string string()
    {
        ++at; // the opening quote
        std::string out;
        while (true) {
            if (at >= s.size())
                fail("unterminated string");
            const unsigned char c = static_cast<unsigned char>(s[at++]);
            if (c == '"')
                return out;
            if (c < 0x20)
                fail("control character in a string");
            if (c >= 0x80) {
                // Step back so that rawCharacter() sees the lead byte. The character is decoded
                // and encoded again, which yields the same bytes for valid input and an error for
                // the rest.
                --at;
                appendUtf8(out, rawCharacter());
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at >= s.size())
                fail("unterminated escape");
            const char e = s[at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                // Code points above U+FFFF arrive as two escapes, high surrogate first. A low one
                // in first place, or a high one without its partner, has no value of its own.
                long code = hex4();
                if (code >= 0xDC00 && code <= 0xDFFF)
                    fail("lone low surrogate");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (s.compare(at, 2, "\\u") != 0)
                        fail("lone high surrogate");
                    at += 2;
                    const long low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("high surrogate without its low one");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }
    long hex4()
    {
        if (at + 4 > s.size())
            fail("short \\u escape");
        const std::string hex = s.substr(at, 4);
        // strtol alone would take a sign, leading blanks or "0x", so all four characters are
        // checked first.
        if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            fail("bad \\u escape");
        at += 4;
        return std::strtol(hex.c_str(), nullptr, 16);
    }
    // A character of raw UTF-8 bytes, decoded; RFC 8259 text is UTF-8, so
    // overlong forms, surrogates, code points above U+10FFFF and stray or
    // missing continuation bytes are errors.
    long rawCharacter()
    {
        const unsigned char lead = static_cast<unsigned char>(s[at++]);
        // Number of continuation bytes that the lead byte announces; -1 marks 0x80 to 0xBF, which
        // can only continue a character. The check must come before the shift below, which a
        // negative count would make undefined.
        int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (more < 0 || lead >= 0xF8)
            fail("byte that starts no UTF-8 character");
        // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 more
        // bytes. E2 82 AC starts with 2, then becomes 0x82 and finally 0x20AC.
        long code = lead & (0x3F >> more);
        for (int k = 0; k < more; ++k) {
            if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80)
                fail("UTF-8 character cut short");
            code = (code << 6) | (static_cast<unsigned char>(s[at++]) & 0x3F);
        }
        // Smallest code point that needs each length, indexed by the count of continuation bytes.
        // C0 80 decodes to 0, which is below 0x80, and is refused.
        const long smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[more])
            fail("overlong UTF-8 form");
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            fail("UTF-8 form of no character");
        return code;
    }
    static void appendUtf8(std::string& out, long code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
            return;
        }
        // The reverse of rawCharacter(): 0x20AC needs two more bytes and comes out as E2 82 AC.
        const int more = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        const long prefix[] = {0, 0xC0, 0xE0, 0xF0};
        out += static_cast<char>(prefix[more] | (code >> (6 * more)));
        for (int k = more - 1; k >= 0; --k)
            out += static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F));
    }
    std::string number()
    {
        const std::size_t start = at;
        const auto digits = [&] {
            const std::size_t from = at;
            while (at < s.size() && s[at] >= '0' && s[at] <= '9')
                ++at;
            return at - from;
        };
        if (at < s.size() && s[at] == '-')
            ++at;
        if (at < s.size() && s[at] == '0') {
            // A leading zero stands alone and digits() is not called, so in "01" the 1 is still
            // unread at the last check. After a run of digits that check cannot fire.
            ++at;
        } else if (digits() == 0) {
            fail("not a value");
        }
        if (at < s.size() && s[at] == '.') {
            ++at;
            if (digits() == 0)
                fail("no digits after the decimal point");
        }
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            ++at;
            if (at < s.size() && (s[at] == '+' || s[at] == '-'))
                ++at;
            if (digits() == 0)
                fail("no exponent digits");
        }
        if (at < s.size() && s[at] >= '0' && s[at] <= '9')
            fail("leading zero");
        return s.substr(start, at - start);
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& s;
    // Offset of the next unread character, never beyond s.size(); error messages quote it.
    std::size_t at = 0;
};

} // namespace

// Converts on each call. A number too large for a double, such as 1e999, comes back as infinity,
// not as an error.
double JsonValue::number() const
{
    if (kind != Kind::number)
        throw JsonError("not a number");
    return std::strtod(text.c_str(), nullptr);
}

// The reference points into this value, so the root of the tree must stay alive while results of
// chained lookups are in use.
const JsonValue& JsonValue::operator[](const std::string& key) const
{
    const auto it = members.find(key);
    if (kind != Kind::object || it == members.end())
        throw JsonError("no member '" + key + "'");
    return it->second;
}

JsonValue parseStrictJson(const std::string& text) { return Parser(text).document(); }
