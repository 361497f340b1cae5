// The JSON decoder itself, against nlohmann's parser as the reference: every text within the
// reading limits is refused by both or read by both to the same value, number kinds and key
// order included. A difference stops the run.
#include "fuzz_support.h"

#include "../support/same_json.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Json ours;
    bool read = true;
    try {
        ours = rec::parse(text);
    } catch (const JsonLimitError &) {
        return 0; // beyond the limits: nothing to compare with
    } catch (const JsonReadError &) {
        read = false;
    }
    Json reference;
    bool referenceRead = true;
    try {
        reference = Json::parse(text.begin(), text.end());
    } catch (const Json::exception &) {
        referenceRead = false;
    }
    if (read != referenceRead || (read && !test_json::sameJson(ours, reference)))
        std::abort();
    return 0;
}
