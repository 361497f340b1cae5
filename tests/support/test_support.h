// Helpers shared by the test executables.
#pragma once

#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/lpfr/status.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace testing_support {

// Reads JSON text and writes it back through our writer: the canonical text of a fixture.
QString canonical(const QString &jsonText);

// Reads JSON text as a record and gives its written text.
using ReadAndWrite = std::function<QString(const QByteArray &)>;

// Reads json and writes it, then reads what was written and writes that again; returns
// the first written text. A record that does not come back the same (or cannot be read
// back) fails the running test; a failure of the first read is thrown as the reader
// throws it.
QString roundTrip(const ReadAndWrite &readAndWrite, const QString &json);

// The same for a record read from an object with T::fromJson.
template<typename T>
QString roundTrip(const QString &json)
{
    return roundTrip(
        [](const QByteArray &text) {
            return rec::dumpText(T::fromJson(rec::parseObject(text)).toJson());
        },
        json);
}

// A bill line of one tax label, its total quantity × unit price.
Item billLine(const QString &name, double quantity, double unitPrice, const QString &label);

// A fiscal status whose current rates are the labels Ђ (20 %) and Е (10 %) of one category.
Status twoVatRates();

} // namespace testing_support
