// The configuration reader: KEY=value lines with quotes, comments and ${A} references.
#include "fuzz_support.h"

#include "core/platform/env_config.h"

ESIR_FUZZ_READER({
    const EnvConfig::Map values = EnvConfig::parse(QString::fromUtf8(text));
    (void)values.size();
    // The same text as an installation's file over the bundled defaults.
    EnvConfig::load(QByteArrayLiteral("MW_API_URL=http://127.0.0.1:1/\n"), text);
    (void)EnvConfig::value(QStringLiteral("MW_API_URL"));
})
