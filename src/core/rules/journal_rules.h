// The fiscal journal as the transactions screen reads and asks it: the search answer's
// lines with their type codes turned into names, the bodies of the journal searches, and
// which typed numbers may be looked up directly.
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace journal {

// One receipt of a search answer, read out of its line when asked: the line is kept as it
// came (shared with the answer, not copied) with where its fields start, so a long answer
// is read in one pass. The type fields read as member names ("Normal", "Sale"); a code
// that names no member stays as received.
class JournalLine
{
public:
    // None for a line of fewer than five fields.
    static std::optional<JournalLine> read(const QString &line);

    QString number() const { return field(0); }
    QString invoiceType() const;
    QString transactionType() const;
    QString dateTime() const { return field(3); } // ISO 8601 as received
    QString amount() const { return field(4); }   // "." as decimal separator, as received

private:
    QString field(int index) const;

    QString m_text;
    // Where fields 1 to 5 start, and where field 5 ends.
    qsizetype m_bounds[6] = {};
};

// The line with fields 2 and 3 turned into member names, fields after the fifth kept; none
// for a line of fewer than five fields (nothing of it is read).
std::optional<QString> mapLine(const QString &line);
// Every line of the answer mapped, in the order received; short lines are left out.
QStringList mapLines(const QStringList &lines);
// The answer lines read straight into rows, short lines left out.
QList<JournalLine> readAnswer(const QStringList &lines);

// {"fromDate", "toDate"} of a date-range text ("dd.MM.yyyy", or two joined by "-"; empty:
// today). Throws DateFormatError for a part that is no date.
Json dateRangeBody(const QString &range);
// The journal search body of the number-search form's map: nine keys in order, a missing
// value as null.
Json searchBody(const Json &searchMap);

// What the number typed in the search form asks for: a search (empty, or not a whole
// number yet, "AB12CD34-EF56GH78-"), one receipt at once (three parts, the third not empty,
// each of letters and digits only), or nothing: three parts that cannot be a local journal
// number ("a/b-c-1", "..-x-1") are never sent.
enum class NumberIntent { Search, LookUp, Refused };
NumberIntent numberIntent(const QString &typed);
// A receipt number of another register as the national system gives it: two groups of
// eight ASCII letters or digits and a counter of digits, joined by "-" (trimmed first).
bool isRemoteReceiptNumber(const QString &typed);

} // namespace journal
