// Shared by the fuzz targets: the input as Qt bytes, a core application for the parts that
// need one (timers, standard paths), and the selector byte of the targets that hold several
// readers.
#pragma once

#include "core/models/json_rules.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>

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

namespace fuzz {

// A record read from an object and from a list of them, and written back where it can be:
// what the reader lets through must also be writable.
template<typename T>
void readRecord(const QByteArray &text)
{
    auto write = [](const T &record) {
        if constexpr (requires { record.toJson(); })
            (void)rec::dump(record.toJson());
    };
    try {
        write(T::fromJson(rec::parseObject(text)));
    } catch (const std::exception &) {
    }
    try {
        for (const T &record : rec::listFromText<T>(text))
            write(record);
    } catch (const std::exception &) {
    }
}

// A record with a text reader of its own besides fromJson (statusFromJson, say): both.
template<typename T, auto textReader>
void readRecordAndText(const QByteArray &text)
{
    readRecord<T>(text);
    try {
        (void)textReader(text);
    } catch (const std::exception &) {
    }
}

using Reader = void (*)(const QByteArray &text);

// Several readers behind one target: the input's first byte picks the reader, the rest is
// its input. A seed starts with 'A' for the first reader, 'B' for the second, ...
template<std::size_t N>
int selectReader(const Reader (&readers)[N], const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray text = bytes(data + 1, size - 1);
    try {
        readers[std::size_t(data[0] - 'A') % N](text);
    } catch (const std::exception &) {
    }
    return 0;
}

} // namespace fuzz

// The entry of a target whose readers are the array `readers`.
#define ESIR_FUZZ_SELECTOR(readers)                                                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                       \
    {                                                                                              \
        return fuzz::selectReader(readers, data, size);                                            \
    }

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
