// One WebSocket text frame applied to the link's state, as the socket hands it over.
#include "fuzz_support.h"

#include "core/platform/async_utils.h"
#include "core/middleware/ws_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static WsUtils *ws = [] {
        fuzz::ensureApplication();
        // Refused frames are expected here; keep them off the output.
        async::setErrorSink([](const QString &, const QString &) {});
        return WsUtils::instance();
    }();
    ws->processMessage(QString::fromUtf8(fuzz::bytes(data, size)));
    return 0;
}
