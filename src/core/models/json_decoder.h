// The decoder behind rec::parse. It builds the same values as nlohmann's parser and refuses
// the same texts (RFC 8259, strict UTF-8 in strings, a leading byte order mark skipped, a
// NUL byte where a token would start read as the end of the text, a later duplicate key
// replacing the earlier value in its place), in about a third of the work: nlohmann's
// lexer copies every character into two buffers one at a time, and its objects grow key by
// key, copying their keys each time. The reading limits of json_rules.h are enforced on the
// way.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace rec::detail {

// Text that is not JSON; rec::parse turns it into a JsonReadError.
class JsonSyntaxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Throws JsonSyntaxError, or JsonLimitError for a text beyond the depth or key limits.
// The size limit is the caller's.
nlohmann::ordered_json decodeJson(std::string_view text);

} // namespace rec::detail
