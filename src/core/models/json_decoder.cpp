/*
 * Turns JSON text into a tree of values in one recursive descent over a byte range. decodeJson
 * makes a Decoder for the text, and document() steps over a byte order mark, reads one value and
 * refuses further content after it. readValue picks a reader by the first byte, and the container
 * readers call it again for what they hold. The readers share the cursor m_pos, whose offset goes
 * into syntax errors. Open containers also share two stacks, on which a container owns what lies
 * above the mark it took on entry.
 */
#include "core/models/json_decoder.h"

#include "core/models/json_rules.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rec::detail {

namespace {

// One instance reads one text: a thrown error leaves the depth and both stacks as they were at
// that moment. It keeps pointers into the caller's text, which must stay alive and unchanged until
// document() returns.
class Decoder
{
public:
    explicit Decoder(std::string_view text)
        : m_begin(text.data()), m_pos(text.data()), m_end(text.data() + text.size())
    {
    }

    Json document()
    {
        // A byte order mark only at the very start, and then whole.
        if (m_pos != m_end && byte(m_pos) == 0xEF) {
            // The length is tested first, so the second and third byte are read just when they
            // exist.
            if (m_end - m_pos < 3 || byte(m_pos + 1) != 0xBB || byte(m_pos + 2) != 0xBF)
                fail("broken byte order mark");
            m_pos += 3;
        }
        Json value = readValue();
        skipBlanks();
        // atEnd also accepts a NUL byte, so whatever stands behind such a byte is not looked at.
        if (!atEnd())
            fail("text after the value");
        return value;
    }

private:
    static unsigned char byte(const char *at) { return static_cast<unsigned char>(*at); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // The offset counts from the start of the text, byte order mark included, and is taken from
    // m_pos at the moment of the call. A reader that has already stepped over the bad byte, as
    // readHex4 does, reports the position after it.
    [[noreturn]] void fail(const char *what) const
    {
        throw JsonSyntaxError("at byte " + std::to_string(m_pos - m_begin) + ": " + what);
    }

    // Where a token would start, a NUL byte ends the text as the text's end does.
    bool atEnd() const { return m_pos == m_end || *m_pos == '\0'; }

    void skipBlanks()
    {
        while (m_pos != m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t'))
            ++m_pos;
    }

    Json readValue()
    {
        skipBlanks();
        if (atEnd())
            fail("unexpected end of text");
        // The cursor stays on the byte examined here; the reader chosen consumes it itself.
        switch (*m_pos) {
        case '{': return readObject();
        case '[': return readArray();
        case '"': return Json(readString());
        case 't': readWord("true"); return Json(true);
        case 'f': readWord("false"); return Json(false);
        case 'n': readWord("null"); return Json(nullptr);
        default:
            if (*m_pos == '-' || isDigit(*m_pos))
                return readNumber();
            fail("no JSON value");
        }
    }

    // What follows the word is not checked here. For "truex" the value true is read and the x is
    // then refused by document() or another(), which find neither an end, a comma nor a bracket.
    void readWord(std::string_view word)
    {
        if (std::size_t(m_end - m_pos) < word.size() || std::string_view(m_pos, word.size()) != word)
            fail("no JSON value");
        m_pos += word.size();
    }

    // Bounds the recursion through readValue, and with it the use of the call stack. The test
    // comes before the increment, so exactly kMaxDepth open containers are accepted. The container
    // readers lower the depth again when they complete.
    void enter()
    {
        if (m_depth == kMaxDepth)
            throw JsonLimitError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
        ++m_depth;
    }

    // Past the byte when it comes next, blanks before it skipped.
    bool take(char c)
    {
        skipBlanks();
        if (m_pos == m_end || *m_pos != c)
            return false;
        ++m_pos;
        return true;
    }

    // After a member or an element: true when another follows, false past the closing bracket.
    bool another(char close)
    {
        // A comma promises another entry, so a trailing one is refused by the next round of the
        // caller's loop: "[1,]" fails in readValue, and the same slip in an object fails for want
        // of a key.
        if (take(','))
            return true;
        if (take(close))
            return false;
        fail(close == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
    }

    // Where the key already stands among the object's members from mark on, or the end of
    // the members for a new key (then taken into byKey). Small objects are searched; large
    // ones are indexed, so a text of many keys costs no quadratic time on the way to its
    // key limit.
    std::size_t memberAt(std::size_t mark, std::unordered_map<std::string, std::size_t> &byKey,
                         const std::string &key) const
    {
        constexpr std::size_t kSearchedMembers = 32;
        const std::size_t end = m_members.size();
        // Counts the members of this object alone, as those of enclosing objects lie below mark.
        // The 32nd stored member is thus the point where the index takes over from the linear
        // search.
        if (end - mark < kSearchedMembers) {
            std::size_t at = mark;
            while (at < end && m_members[at].first != key)
                ++at;
            return at;
        }
        // Empty just on the first call that needs the index; from then on it holds at least 32
        // keys and is kept up by the line below. The positions stay valid because members are
        // appended above them and not moved.
        if (byKey.empty())
            for (std::size_t at = mark; at < end; ++at)
                byKey.emplace(m_members[at].first, at);
        // A new key is recorded at end before its member exists, so the caller must append that
        // member next. A known key keeps its earlier position.
        return byKey.try_emplace(key, end).first->second;
    }

    // Members and elements wait on one stack per kind until their container is complete,
    // so that each container is allocated once at its final size.
    Json readObject()
    {
        enter();
        ++m_pos;
        // Members from here up belong to this object. An inner object takes a higher mark and cuts
        // the stack back to it before returning.
        const std::size_t mark = m_members.size();
        std::size_t keys = 0;
        std::unordered_map<std::string, std::size_t> byKey;
        if (!take('}')) {
            do {
                skipBlanks();
                if (m_pos == m_end || *m_pos != '"')
                    fail("expected a key");
                if (++keys > kMaxKeysPerObject)
                    throw JsonLimitError("JSON object with more than " + std::to_string(kMaxKeysPerObject)
                                         + " keys");
                // Adds the running count and not 1, so one big object weighs more than several
                // small ones: 8 keys in one object add 1+2+...+8 = 36, two objects of 4 keys add
                // 10 each. Repeated keys count too. checkLimits in json_rules.cpp uses the same
                // sum and must change with this one.
                m_keyWork += keys;
                if (m_keyWork > kMaxKeyWork)
                    throw JsonLimitError("JSON text with too many object keys");
                std::string key = readString();
                if (!take(':'))
                    fail("expected ':'");
                // The value is read before memberAt looks at the stack, so inner objects have
                // already removed their members and the top of the stack is this object's own
                // again.
                Json value = readValue();
                const std::size_t same = memberAt(mark, byKey, key);
                // For {"a":1,"b":2,"a":3} the third member finds position 0 and overwrites its
                // value, giving a=3, b=2 in that order.
                if (same < m_members.size())
                    m_members[same].second = std::move(value);
                else
                    m_members.emplace_back(std::move(key), std::move(value));
            } while (another('}'));
        }
        Json result(Json::value_t::object);
        // The object's own storage is filled directly: emplace_back appends without looking for an
        // equal key, which holds the keys unique because memberAt has let each onto the stack
        // once.
        auto &members = result.get_ref<Json::object_t &>();
        members.reserve(m_members.size() - mark);
        for (std::size_t i = mark; i < m_members.size(); ++i)
            members.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        // Drops the moved-from members and gives the enclosing object its stack top back; the
        // capacity remains for later objects.
        m_members.resize(mark);
        --m_depth;
        return result;
    }

    Json readArray()
    {
        enter();
        ++m_pos;
        const std::size_t mark = m_elements.size();
        if (!take(']')) {
            // readValue finishes before its result is pushed, so an inner array has cut the stack
            // back to its own mark by then and the elements of this array lie next to one another.
            do
                m_elements.push_back(readValue());
            while (another(']'));
        }
        Json result(Json::value_t::array);
        auto &elements = result.get_ref<Json::array_t &>();
        elements.reserve(m_elements.size() - mark);
        for (std::size_t i = mark; i < m_elements.size(); ++i)
            elements.push_back(std::move(m_elements[i]));
        m_elements.resize(mark);
        --m_depth;
        return result;
    }

    // Past one well-formed UTF-8 sequence of two to four bytes (no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    void skipMultibyte()
    {
        const unsigned char lead = byte(m_pos);
        // The narrowed bounds hold for the second byte alone. After E0 it must be at least A0, or
        // the form would be overlong; after ED at most 9F, since ED A0 80 would be the surrogate
        // U+D800; after F4 at most 8F, since F4 90 would start at U+110000.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int length = 0;
        // C0 and C1 could lead just overlong forms of ASCII, and 80 to BF are continuation bytes,
        // so these fall through to the error.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            fail("invalid UTF-8");
        }
        if (m_end - m_pos < length)
            fail("invalid UTF-8");
        for (int i = 1; i < length; ++i) {
            const unsigned char next = byte(m_pos + i);
            if (next < low || next > high)
                fail("invalid UTF-8");
            // From the third byte on the full continuation range applies again.
            low = 0x80;
            high = 0xBF;
        }
        m_pos += length;
    }

    // At the opening quote; past the closing one afterwards. Texts without escapes, nearly
    // all of them, are checked in place and copied once.
    std::string readString()
    {
        ++m_pos;
        const char *start = m_pos;
        for (;;) {
            if (m_pos == m_end)
                fail("unterminated text");
            const unsigned char c = byte(m_pos);
            if (c == '"') {
                std::string out(start, m_pos);
                ++m_pos;
                return out;
            }
            if (c == '\\')
                break;
            // This refuses a NUL byte too; it ends the text between tokens but not inside a
            // string.
            if (c < 0x20)
                fail("control character in a text");
            if (c < 0x80)
                ++m_pos;
            else
                skipMultibyte();
        }
        // The first backslash ended the loop above. What was checked so far becomes the start of
        // the result, and the second loop goes on from that backslash.
        std::string out(start, m_pos);
        for (;;) {
            if (m_pos == m_end)
                fail("unterminated text");
            const unsigned char c = byte(m_pos);
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (c == '\\') {
                readEscape(out);
                continue;
            }
            if (c < 0x20)
                fail("control character in a text");
            const char *from = m_pos;
            if (c < 0x80)
                ++m_pos;
            else
                skipMultibyte();
            out.append(from, m_pos);
        }
    }

    unsigned readHex4()
    {
        if (m_end - m_pos < 4)
            fail("broken \\u escape");
        // Four bits per digit, highest first: for 00e9 the value runs 0, 0, 0xE, 0xE9.
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_pos++;
            value <<= 4;
            if (isDigit(c))
                value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= unsigned(c - 'A' + 10);
            else
                fail("broken \\u escape");
        }
        return value;
    }

    void readEscape(std::string &out)
    {
        ++m_pos;
        if (m_pos == m_end)
            fail("unterminated text");
        // Steps over the letter as well, so in the u case the cursor stands on the first hex
        // digit, where readHex4 expects it.
        switch (*m_pos++) {
        case '"': out += '"'; return;
        case '\\': out += '\\'; return;
        case '/': out += '/'; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: fail("unknown escape");
        }
        unsigned code = readHex4();
        if (code >= 0xDC00 && code <= 0xDFFF)
            fail("lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_pos < 2 || m_pos[0] != '\\' || m_pos[1] != 'u')
                fail("high surrogate without its low one");
            m_pos += 2;
            const unsigned low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                fail("high surrogate without its low one");
            // Each half carries ten bits above 0x10000: D83D and DE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        // Writes the code point as UTF-8, six bits per continuation byte: U+00E9 becomes C3 A9,
        // and 0x1F600 becomes F0 9F 98 80.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    void skipDigits()
    {
        while (m_pos != m_end && isDigit(*m_pos))
            ++m_pos;
    }

    // Integers without fraction or exponent stay integers (unsigned when not negative) while
    // they fit in 64 bits; everything else is a double, and a finite one.
    Json readNumber()
    {
        const char *start = m_pos;
        bool integral = true;
        if (*m_pos == '-')
            ++m_pos;
        if (m_pos == m_end || !isDigit(*m_pos))
            fail("broken number");
        // A leading zero stands alone. In "012" the number ends after the 0 and the caller refuses
        // the rest.
        if (*m_pos == '0')
            ++m_pos;
        else
            skipDigits();
        if (m_pos != m_end && *m_pos == '.') {
            integral = false;
            ++m_pos;
            if (m_pos == m_end || !isDigit(*m_pos))
                fail("broken number");
            skipDigits();
        }
        if (m_pos != m_end && (*m_pos == 'e' || *m_pos == 'E')) {
            integral = false;
            ++m_pos;
            if (m_pos != m_end && (*m_pos == '+' || *m_pos == '-'))
                ++m_pos;
            if (m_pos == m_end || !isDigit(*m_pos))
                fail("broken number");
            skipDigits();
        }
        if (integral) {
            // The sign picks the type, so "-0" becomes the integer 0 while "-0.0" stays a double
            // with its sign. An integer out of range falls through: 18446744073709551615 is still
            // unsigned, one more is read as a double.
            if (*start == '-') {
                std::int64_t value = 0;
                if (std::from_chars(start, m_pos, value).ec == std::errc())
                    return Json(value);
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, m_pos, value).ec == std::errc())
                    return Json(value);
            }
        }
        double value = 0;
        if (std::from_chars(start, m_pos, value).ec == std::errc::result_out_of_range) {
            // Beyond the range of a double: read as strtod reads it in the C locale, so a
            // value too small becomes zero and one too large infinite (refused below).
            static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            // strtod_l needs a terminated string, which a view into the text does not promise.
            const std::string literal(start, m_pos);
            value = strtod_l(literal.c_str(), nullptr, cLocale);
        }
        if (!std::isfinite(value))
            fail("number beyond the range of a double");
        return Json(value);
    }

    const char *m_begin;
    const char *m_pos;
    const char *m_end;
    int m_depth = 0;
    // Summed over the whole text and not reset per object.
    std::size_t m_keyWork = 0;
    // The keys are not const here, so they can be moved into the finished object.
    std::vector<std::pair<std::string, Json>> m_members;
    std::vector<Json> m_elements;
};

} // namespace

Json decodeJson(std::string_view text)
{
    return Decoder(text).document();
}

} // namespace rec::detail
