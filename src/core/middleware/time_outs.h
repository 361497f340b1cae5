// Every time-out and retry delay of the program, in one table. Tests scale them all down
// through one setting so that a 60 s time-out is proven in milliseconds.
#pragma once

#include <chrono>

namespace timeouts {

using std::chrono::milliseconds;

// The factor every value below is multiplied by (1 in the program).
double scale();
void setScaleForTests(double factor);
// A table value with the scale applied; never below 1 ms.
milliseconds scaled(milliseconds value);
// The program's test build (esir_testable) scales the middleware requests' time-outs
// alone, so that its end-to-end tests reach a 480 s receipt time-out in seconds while its
// screens keep their own timings (a long press stays a long press). 1 otherwise.
void setRequestScaleForTests(double factor);
// A request's time-out with both scales applied; never below 1 ms.
milliseconds scaledRequest(milliseconds value);

// --- Middleware requests
// A request without a time-out of its own.
inline constexpr milliseconds kMwRequestDefault{60'000};
// Promotions are asked while a line is being added, so the cashier must not wait long.
inline constexpr milliseconds kMwPromotions{5'000};
// Fiscal receipts: plain, driving the payment terminal, and with an instant-payment
// gateway transaction.
inline constexpr milliseconds kMwReceipt{70'000};
inline constexpr milliseconds kMwReceiptCardTerminal{190'000};
inline constexpr milliseconds kMwReceiptGateway{480'000};
// Financial reports run as long as the middleware needs.
inline constexpr milliseconds kMwNoLimit{0};
// E-documents reach the national systems through the middleware: sending an e-invoice,
// an e-despatch status change, and a synchronisation of either family.
inline constexpr milliseconds kMwEInvoice{180'000};
inline constexpr milliseconds kMwEDespatchStatus{240'000};
inline constexpr milliseconds kMwEDocumentSync{300'000};
// --- WebSocket link
// A Ping keeps a ready link alive.
inline constexpr milliseconds kWsKeepAlive{60'000};
// The N-th loss in a row waits N times this before the link is opened again.
inline constexpr milliseconds kWsReconnectStep{2'000};
// --- Device sign-in and start-up
// A middleware that is still starting: GET device is asked this many times, this far apart.
inline constexpr int kDeviceDataAttempts = 150;
inline constexpr milliseconds kDeviceDataRetryDelay{1'000};
// The device token: few attempts, a little further apart.
inline constexpr int kDeviceTokenAttempts = 3;
inline constexpr milliseconds kDeviceTokenRetryDelay{2'000};
// --- Screens and dialogs
// The shell and each bottom bar ask for alerts and queue sizes a moment after they show,
// and for unread e-documents a little later.
inline constexpr milliseconds kShellFirstRequests{1000};
inline constexpr milliseconds kShellEDocumentRequests{1500};
// The device sign-in starts after the first frame, or this long after the window was shown
// when no frame comes (a window that starts hidden).
inline constexpr milliseconds kSignInWithoutFrame{1000};
// Shared controls: a row tap waits for its ink splash; the selector's steps cross-fade;
// sheets slide in; a key held this long is a long press.
inline constexpr milliseconds kRowTapDelay{100};
inline constexpr milliseconds kStepCrossFade{400};
inline constexpr milliseconds kSheetSlide{220};
inline constexpr milliseconds kLongPress{500};
// The next line editor is built this long after one closed, once its frames are out.
inline constexpr milliseconds kLineEditorSpare{300};
// The selected table's bill is stored this long after its last change.
inline constexpr milliseconds kPositionStoreQuiet{500};
// An article picture that failed to load is asked for again after this long.
inline constexpr milliseconds kImageRetryAfterFailure{30000};

} // namespace timeouts
