// What the print forms share: a picker under its heading that shows a hint while its value
// is not among the entries, a text field with a clear button, and the save of a partial
// settings map followed by a fresh read of the whole map.
#pragma once

#include "core/models/json_rules.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <utility>

#include <qcoro/qcorotask.h>

class ActionButtons;
class DataService;
class SettingsPage;
class QCheckBox;
class FieldFrame;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace print_form {

struct Picker
{
    QWidget *row = nullptr; // heading and picker, shown or hidden together
    QComboBox *combo = nullptr;
};
// A heading (translation key) above a picker named objectName, added to column.
Picker addPicker(QWidget *parent, QVBoxLayout *column, const QString &headingKey, const QString &objectName);
// Entries (value, label) with current selected; a current not among them selects nothing
// and shows the translation of hintKey. Sends no signal.
void fillPicker(QComboBox *combo, const QList<QPair<QString, QString>> &entries, const QString &current,
                const QString &hintKey);
// The same values as their own labels.
QList<QPair<QString, QString>> plainEntries(const QStringList &values);
// The five slots, each labelled "Printer n (name)".
QList<QPair<QString, QString>> slotEntries(const DataService *data);

// A switch row: the title (translation of key) and the box at its end, the whole row a
// touch target; the box is named "switch_<key>". row, when given, receives the row.
QCheckBox *addSwitch(QWidget *parent, QVBoxLayout *column, const QString &key, QWidget **row = nullptr);

// The field in a frame labelled by the translation of labelKey, with a clear button.
FieldFrame *clearableField(QLineEdit *field, const QString &labelKey, const QString &objectName);

enum class SaveOutcome {
    Saved,     // confirmed, and the fresh settings read (or their read reported)
    Refused,   // the middleware refused and said so; the settings were read again
    NotSent,   // no readable answer; the form stays open with its edits
    Gone,      // the form closed meanwhile
};
// Posts the partial map, then reads the whole map anew into the state. A refusal or a
// failed read is a toast; the cached copy changes only on a confirmed save and a fresh read.
QCoro::Task<SaveOutcome> saveAndReRead(DataService *data, Json body, QPointer<QWidget> form);

// Posts the partial map through the state (which changes its copy once confirmed); a
// refusal or a lost answer is a toast of failureKey with the reason. True when confirmed.
QCoro::Task<bool> storeOrSay(DataService *data, Json body, QString failureKey);

// The right every print form needs.
std::pair<QString, QString> printRight();
// The page's confirm button is off while its save runs.
void disableConfirmWhileApplying(SettingsPage *page, ActionButtons *actions);

// An error toast naming what went wrong.
void failureToast(const QString &key, const QString &detail);

} // namespace print_form
