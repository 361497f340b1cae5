// Shared by the fuzz targets: the input as Qt bytes and a core application for the parts
// that need one (timers, standard paths).
#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "esir_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace fuzz

// A reader may refuse an input with an exception; anything else (a crash, a sanitizer
// report, a hang, a blow-up of memory) is the fault the fuzzer looks for.
#define ESIR_FUZZ_READER(body)                                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                       \
    {                                                                                              \
        const QByteArray text = fuzz::bytes(data, size);                                           \
        try {                                                                                      \
            body                                                                                   \
        } catch (const std::exception &) {                                                         \
        }                                                                                          \
        return 0;                                                                                  \
    }
