// What the national e-invoice system refuses of a sales e-invoice being sent.
#pragma once

#include "standin_http.h"
#include "standin_json.h"
#include "standin_state.h"

#include <optional>

namespace standin_einvoice_send {

// The refusal of a pending validation failure (set through the control route) or of a body
// the national system would not take; nothing when it may be issued.
std::optional<StandinReply> refusal(StandinState &state, const Json &body);

} // namespace standin_einvoice_send
