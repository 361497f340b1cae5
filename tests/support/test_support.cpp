#include "support/test_support.h"

namespace testing_support {

QString canonical(const QString &jsonText)
{
    return rec::dumpText(rec::parse(jsonText.toUtf8()));
}

} // namespace testing_support
