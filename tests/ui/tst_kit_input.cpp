// The keypad, the shift-in amount rule and the shared entry fields, driven by real clicks
// and keys.
#include "core/localization/localization.h"
#include "core/platform/async_utils.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/decimal_validator.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/keyboard_button.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/main_input.h"
#include "ui/widgets/primitives/numeric_keyboard.h"
#include "ui/widgets/primitives/quantity_item.h"
#include "ui/widgets/primitives/wrapping_label.h"
#include "ui/utils/kit_style.h"
#include "support/widget_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <functional>

// What a row does to the quantity field: a tap on one of its buttons or a key in the field.
using Step = std::function<void(QuantityItem *, QLineEdit *)>;
// Registers the callable type with the meta-type system, so a data table can hold it:
// quantitySteps_data() puts such callables in a column and quantitySteps() takes them out again
// with QFETCH.
Q_DECLARE_METATYPE(Step)

class TstKitInput : public QObject
{
    Q_OBJECT

private:
    // Owns the window and, through Qt parenthood, the widgets placed in it. freshWindow() replaces
    // it and cleanup() destroys it.
    std::unique_ptr<QWidget> m_window;
    // Belongs to m_window as its layout, so it may be used only after freshWindow() and until
    // cleanup() runs.
    QVBoxLayout *m_column = nullptr;

    // Has to come before m_column, hiddenField() or showWindow() is used in a test, since all
    // three rest on the window made here.
    QWidget *freshWindow()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_column = new QVBoxLayout(m_window.get());
        return m_window.get();
    }
    // A field that only a keypad drives: owned by the window, never shown.
    QLineEdit *hiddenField(const QString &text = {})
    {
        auto *field = new QLineEdit(text, m_window.get());
        // A child that was never hidden explicitly would appear together with its parent. The
        // explicit hide() survives the later show() of the window and keeps the field out of the
        // keypad's way.
        field->hide();
        return field;
    }
    // Sizes, positions and focus are settled only once the window is really on screen, so tests
    // add their widgets first and then call this before clicking or measuring. A failing QVERIFY
    // returns from this helper only; the failure is recorded and the calling test goes on.
    void showWindow()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

private Q_SLOTS:
    // Runs once before the first test, so every test works with a timeout scale of 0.01, and no
    // slot sets it back.
    void initTestCase() { timeouts::setScaleForTests(0.01); }
    // Runs after each test function and after each data row, also when one fails. By then the
    // test's locals are gone, while keypad callbacks and the error sink may still hold references
    // to them. The window therefore goes first, and then both global hooks are replaced with empty
    // ones, so nothing leaks into the next row.
    void cleanup()
    {
        m_window.reset();
        QuantityItem::setScaleReader({});
        async::setErrorSink({});
    }

    // --- the shift-in rule, without a widget
    void formatterShiftsDigitsInFromTheRight_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("shown");
        // The separators are ignored and the digits are read as one number whose last two places
        // are the decimals: "1" is one hundredth, hence 0,01.
        QTest::newRow("money 1") << 2 << "1" << "0,01";
        QTest::newRow("money 0,012") << 2 << "0,012" << "0,12";
        // A 5 typed behind 0,12 proposes "0,125". Its digits 0125 make 125 hundredths, which is
        // 1,25.
        QTest::newRow("money 0,125") << 2 << "0,125" << "1,25";
        // Deleting works by the same rule in the other direction: 1,25 without its last character
        // is "1,2", so 12 hundredths remain and 0,12 is shown.
        QTest::newRow("money backspace") << 2 << "1,2" << "0,12";
        QTest::newRow("money zero") << 2 << "0" << "0,00";
        // From a thousand upwards the dot groups the whole part: 123456 hundredths become
        // 1.234,56.
        QTest::newRow("money grouping") << 2 << "123456" << "1.234,56";
        // One character that is neither digit nor separator discards the whole text instead of
        // being skipped, and the same goes for a minus sign.
        QTest::newRow("money letter") << 2 << "0,12a" << "";
        QTest::newRow("money minus after digits") << 2 << "0,12-" << "";
        QTest::newRow("money emptied") << 2 << "" << "";
        QTest::newRow("money lone sign") << 2 << "-" << "";
        QTest::newRow("quantity 1") << 3 << "1" << "0,001";
        // With three decimals the digits count thousandths: 00015 is 15 thousandths, so 0,015.
        QTest::newRow("quantity 0,0015") << 3 << "0,0015" << "0,015";
        QTest::newRow("quantity 0,1500") << 3 << "0,1500" << "1,500";
        QTest::newRow("quantity 0,1507") << 3 << "0,1507" << "1,507";
        // A count other than 2 is not taken literally: 4 still gives three decimals.
        QTest::newRow("other decimals mean quantity") << 4 << "1" << "0,001";
    }
    // Checks the formatter directly, with the previous text and the proposed one as plain values
    // and no widget involved.
    void formatterShiftsDigitsInFromTheRight()
    {
        QFETCH(int, decimals);
        QFETCH(QString, proposed);
        QFETCH(QString, shown);
        const DecimalTextInputFormatter formatter(decimals);
        // The first value is the text before the edit, the second the text the edit would produce.
        // "9,99" fits none of the rows, so it would show if the old text found its way into the
        // result. The proposed caret is 0, which makes the check for a caret at the end
        // meaningful.
        const EditValue out = formatter.formatEditUpdate({QStringLiteral("9,99"), 1}, {proposed, 0});
        QCOMPARE(out.text, shown);
        QCOMPARE(out.cursor, int(shown.size()));
    }

    // --- the rules as validators, without a widget
    void validatorsJudgeAndRepairTexts_data()
    {
        QTest::addColumn<int>("decimals"); // 0: digits only
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("fixed");
        // The column holds plain ints, so the validator states are converted here once and the
        // validator's answer is cast the same way before it is compared.
        const int ok = QValidator::Acceptable, partly = QValidator::Intermediate, bad = QValidator::Invalid;
        QTest::newRow("money in its pattern") << 2 << "1.234,56" << ok << "1.234,56";
        QTest::newRow("money zero") << 2 << "0,00" << ok << "0,00";
        // An Intermediate answer marks a text that is not in the pattern yet but can be brought
        // into it. fixup() then applies the shift: "0,125" becomes 1,25.
        QTest::newRow("money digit typed after") << 2 << "0,125" << partly << "1,25";
        QTest::newRow("money backspaced") << 2 << "1,2" << partly << "0,12";
        // An empty amount is Intermediate and stays empty when repaired; it does not turn into
        // 0,00. For digits only, the empty text is Acceptable, as a later row shows.
        QTest::newRow("money empty") << 2 << "" << partly << "";
        // A stray character makes the amount Invalid, and repairing it leaves nothing rather than
        // the digits around it.
        QTest::newRow("money letter") << 2 << "0,12a" << bad << "";
        QTest::newRow("money lone sign") << 2 << "-" << bad << "";
        QTest::newRow("quantity in its pattern") << 3 << "1,500" << ok << "1,500";
        QTest::newRow("quantity digit typed after") << 3 << "0,1507" << partly << "1,507";
        QTest::newRow("other decimals mean quantity") << 4 << "1" << partly << "0,001";
        QTest::newRow("digits") << 0 << "0123" << ok << "0123";
        QTest::newRow("digits empty") << 0 << "" << ok << "";
        // The digits-only rule repairs differently from the amount rule: it drops the foreign
        // characters and keeps the rest, so "1,5x0" becomes 150.
        QTest::newRow("digits with others") << 0 << "1,5x0" << bad << "150";
        // These two characters are digits in Unicode, but only 0 to 9 count here, so a test with
        // QChar::isDigit() alone would fail this row.
        QTest::newRow("digits of another script") << 0 << "١٢" << bad << "";
    }
    // Puts each text through validate() and fixup() separately, because the two have different
    // duties: the first only judges, the second rewrites.
    void validatorsJudgeAndRepairTexts()
    {
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QFETCH(int, state);
        QFETCH(QString, fixed);
        std::unique_ptr<QValidator> validator;
        if (decimals == 0)
            validator = std::make_unique<DigitsOnlyValidator>();
        else
            validator = std::make_unique<DecimalValidator>(decimals);
        // validate() takes its text and position by non-const reference and could change them. The
        // copy leaves the original available for comparison.
        QString judged = text;
        int pos = int(text.size());
        QCOMPARE(int(validator->validate(judged, pos)), state);
        QCOMPARE(judged, text); // judging never rewrites
        // fixup() works in place, so it gets a new copy of the raw text and its result does not
        // depend on the validate() call before it.
        QString repaired = text;
        validator->fixup(repaired);
        QCOMPARE(repaired, fixed);
    }

    // --- typed into a real field: keys → text → value
    void typedKeysShowShiftedAmount_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("keys"); // "<" is Backspace, "^" empties the field
        QTest::addColumn<QString>("shown");
        // Each key is formatted before the next one arrives: 1 gives 0,01, then "0,012" gives
        // 0,12, then "0,125" gives 1,25.
        QTest::newRow("1 2 5") << 2 << "125" << "1,25";
        QTest::newRow("1 2 5 backspace") << 2 << "125<" << "0,12";
        QTest::newRow("0") << 2 << "0" << "0,00";
        QTest::newRow("six digits") << 2 << "123456" << "1.234,56";
        // After 1 and 2 the field shows 0,12. The x then proposes "0,12x", which the formatter
        // answers with an empty text, so the digits typed earlier are lost too.
        QTest::newRow("letter empties") << 2 << "12x" << "";
        QTest::newRow("minus empties") << 2 << "12-" << "";
        QTest::newRow("select all and delete") << 2 << "12^" << "";
        // The steps are 0,001, then 0,015, then 0,150, and the last 0 turns "0,1500" into 1,500.
        QTest::newRow("quantity 1 5 0 0") << 3 << "1500" << "1,500";
        QTest::newRow("quantity then 7") << 3 << "1507" << "1,507";
    }
    // Drives the formatter through a real line edit, so the field's own handling of keys,
    // selection and caret takes part as well.
    void typedKeysShowShiftedAmount()
    {
        QFETCH(int, decimals);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        freshWindow();
        auto *field = new QLineEdit;
        m_column->addWidget(field);
        attachInputFormatters(field, {std::make_shared<DecimalTextInputFormatter>(decimals)});
        showWindow();
        field->setFocus();
        // The keys go in one at a time so that the caret can be checked after each of them, not
        // just at the end.
        for (const QChar c : keys) {
            if (c == u'<') {
                QTest::keyClick(field, Qt::Key_Backspace);
            } else if (c == u'^') {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(field, QString(c));
            }
            // The caret has to stand behind the last digit after each key. Anywhere else, the next
            // digit would land in the middle and the shift would give another amount.
            QCOMPARE(field->cursorPosition(), int(field->text().size()));
        }
        QCOMPARE(field->text(), shown);
    }

    // A typed minus empties an amount, so a negative quantity can be displayed only if setText()
    // bypasses the attached formatters. The text uses the typographic minus U+2212 and must come
    // back unchanged.
    void programWrittenTextIsNotReformatted()
    {
        freshWindow();
        auto *field = new QLineEdit;
        m_column->addWidget(field);
        attachInputFormatters(field, {std::make_shared<DecimalTextInputFormatter>(3)});
        field->setText(QStringLiteral("\u22121,000"));
        QCOMPARE(field->text(), QStringLiteral("\u22121,000"));
    }

    // --- the keypad
    void keypadDigitsAppendAndReport()
    {
        freshWindow();
        auto *field = new QLineEdit;
        QStringList changes;
        QStringList submits;
        // Designated initializers must follow the declaration order of the options' members, so a
        // new option has to be inserted at its proper place. The callbacks capture the test's
        // local lists by reference.
        auto *pad = new NumericKeyboard({.keyWidth = 90,
                                         .keyHeight = 60,
                                         .controller = field,
                                         .onChange = [&](const QString &t) { changes << t; },
                                         .onSubmit = [&](const QString &t) { submits << t; }});
        m_column->addWidget(field);
        m_column->addWidget(pad);
        showWindow();
        field->setText(QStringLiteral("12"));
        field->setCursorPosition(0); // appended at the end whatever the caret
        QTest::mouseClick(keypad_parts::digit(pad, 3), Qt::LeftButton);
        QTest::mouseClick(keypad_parts::digit(pad, 0), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("1230"));
        // onChange receives the whole text after the key, not the digit that was pressed.
        QCOMPARE(changes, QStringList({"123", "1230"}));
        // "left" names the corner key that deletes the last character, "right" the one that
        // submits. Both sit beside the 0.
        QTest::mouseClick(keypad_parts::key(pad, "left"), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("123"));
        QTest::mouseClick(keypad_parts::key(pad, "right"), Qt::LeftButton);
        QCOMPARE(submits, QStringList({"123"}));
        // Two digits and one backspace make three reports; submitting hands the text to onSubmit
        // and does not count as a change.
        QCOMPARE(changes.size(), 3);
    }

    // The field starts full, with 4 of 4 characters. A further digit must be refused silently,
    // whether clicked or typed, since a report without a change would mislead the listener.
    // Deleting has to stay possible, or a full field could not be corrected.
    void keypadStopsAtMaxLengthButBackspaceStillWorks()
    {
        freshWindow();
        auto *field = new QLineEdit(QStringLiteral("1234"));
        int changes = 0;
        auto *pad = new NumericKeyboard({.keyWidth = 90,
                                         .keyHeight = 60,
                                         .controller = field,
                                         .onChange = [&](const QString &) { ++changes; },
                                         .maxLength = 4,
                                         .hardwareKeys = true});
        m_column->addWidget(field);
        m_column->addWidget(pad);
        showWindow();
        QTest::mouseClick(keypad_parts::digit(pad, 5), Qt::LeftButton);
        // The key is sent to the keypad and not to the field: with hardwareKeys set, the keypad
        // itself turns physical keys into edits of its controller.
        QTest::keyClick(pad, Qt::Key_6);
        QCOMPARE(field->text(), QStringLiteral("1234"));
        QCOMPARE(changes, 0);
        QTest::mouseClick(keypad_parts::key(pad, "left"), Qt::LeftButton);
        QCOMPARE(field->text(), QStringLiteral("123"));
        QCOMPARE(changes, 1);
    }

    void backspaceOnEmptyField()
    {
        // The on-screen key always reports; the physical key on an empty field does not.
        freshWindow();
        auto *field = new QLineEdit;
        QStringList changes;
        auto *pad = new NumericKeyboard({.keyWidth = 90,
                                         .keyHeight = 60,
                                         .controller = field,
                                         .onChange = [&](const QString &t) { changes << t; },
                                         .hardwareKeys = true});
        m_column->addWidget(field);
        m_column->addWidget(pad);
        showWindow();
        QTest::mouseClick(keypad_parts::key(pad, "left"), Qt::LeftButton);
        // A list holding one empty string differs from an empty list: the click was reported
        // although there was nothing to delete.
        QCOMPARE(changes, QStringList({""}));
        QTest::keyClick(pad, Qt::Key_Backspace);
        // Still the single report from the click, so the physical key added none.
        QCOMPARE(changes.size(), 1);
    }

    // Holding the key clears the field in one go, and this way of clearing does not call onChange.
    // Code that follows the text through onChange alone will not hear of it.
    void longPressOnBackspaceEmptiesWithoutReport()
    {
        freshWindow();
        auto *field = new QLineEdit(QStringLiteral("987"));
        int changes = 0;
        auto *pad = new NumericKeyboard({.keyWidth = 90,
                                         .keyHeight = 60,
                                         .controller = field,
                                         .onChange = [&](const QString &) { ++changes; }});
        m_column->addWidget(field);
        m_column->addWidget(pad);
        showWindow();
        // Press and release are sent separately, because mouseClick() would let go at once and the
        // hold would never be reached. QTRY_COMPARE keeps the event loop running in between, which
        // lets the timer fire.
        QTest::mousePress(keypad_parts::key(pad, "left"), Qt::LeftButton);
        QTRY_COMPARE(field->text(), QString()); // held past the long press
        // The release after a long press must not count as an ordinary click. If it did, the
        // backspace would report once more and the count would not stay 0.
        QTest::mouseRelease(keypad_parts::key(pad, "left"), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(changes, 0);
    }

    // The rows start from the text "42". Key and modifiers travel as ints and are cast back to
    // their Qt types when the key is sent.
    void physicalKeys_data()
    {
        QTest::addColumn<bool>("hardwareKeys");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("changes");
        // Delete and Escape both clear the entire field, unlike Backspace, and report the empty
        // text once.
        QTest::newRow("delete") << true << int(Qt::Key_Delete) << 0 << "" << QStringList{""};
        QTest::newRow("escape") << true << int(Qt::Key_Escape) << 0 << "" << QStringList{""};
        QTest::newRow("number row digit") << true << int(Qt::Key_7) << 0 << "427" << QStringList{"427"};
        // Qt marks keys of the numeric pad with KeypadModifier. A digit must be accepted with this
        // modifier as well as without it.
        QTest::newRow("numeric pad digit")
            << true << int(Qt::Key_8) << int(Qt::KeypadModifier) << "428" << QStringList{"428"};
        QTest::newRow("backspace") << true << int(Qt::Key_Backspace) << 0 << "4" << QStringList{"4"};
        // A key the keypad has no use for changes nothing and is not reported either.
        QTest::newRow("letter") << true << int(Qt::Key_A) << 0 << "42" << QStringList{};
        QTest::newRow("escape without hardware keys")
            << false << int(Qt::Key_Escape) << 0 << "42" << QStringList{};
    }
    void physicalKeys()
    {
        QFETCH(bool, hardwareKeys);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QStringList, changes);
        freshWindow();
        auto *field = new QLineEdit(QStringLiteral("42"));
        QStringList seen;
        auto *pad = new NumericKeyboard({.keyWidth = 90,
                                         .keyHeight = 60,
                                         .controller = field,
                                         .onChange = [&](const QString &t) { seen << t; },
                                         .hardwareKeys = hardwareKeys});
        m_column->addWidget(field);
        m_column->addWidget(pad);
        showWindow();
        // Physical keys reach only the focused widget in real use, so a keypad that listens to
        // them must hold the focus once the window is shown, without the test asking for it.
        if (hardwareKeys)
            QCOMPARE(QApplication::focusWidget(), pad);
        QTest::keyClick(pad, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(field->text(), text);
        QCOMPARE(seen, changes);
    }

    // The label size is not simply half the key height: 70 gives 35, but 40 gives 24 and not 20.
    // Circular keys have a fixed 80 by 80 size and a 36 pixel label, whatever width and height are
    // passed.
    void keyLooks_data()
    {
        QTest::addColumn<bool>("circular");
        QTest::addColumn<int>("keyHeight");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("labelPx");
        QTest::newRow("circular ignores the key size") << true << 40 << QSize(80, 80) << 36;
        QTest::newRow("rectangular 40") << false << 40 << QSize(100, 40) << 24;
        QTest::newRow("rectangular 70") << false << 70 << QSize(100, 70) << 35;
    }
    void keyLooks()
    {
        QFETCH(bool, circular);
        QFETCH(int, keyHeight);
        QFETCH(QSize, size);
        QFETCH(int, labelPx);
        freshWindow();
        auto *field = hiddenField();
        auto *pad = new NumericKeyboard({.keyWidth = 100,
                                         .keyHeight = qreal(keyHeight),
                                         .controller = field,
                                         .circular = circular});
        m_column->addWidget(pad);
        showWindow();
        // Covers the corner keys along with the digits, as findChildren() searches the whole tree
        // below the keypad.
        for (KeyboardButton *key : pad->findChildren<KeyboardButton *>()) {
            QCOMPARE(key->size(), size);
            QCOMPARE(key->labelPixelSize(), labelPx);
        }
        // The expected colour is read from the keypad's palette rather than written as a constant,
        // so the check holds under any theme.
        QCOMPARE(keypad_parts::digit(pad, 5)->background(), pad->palette().color(QPalette::Highlight));
        QVERIFY(keypad_parts::key(pad, "left")->isIconKey());
    }

    // Two keypads share one controller and differ only in showLetters. Nothing is clicked or
    // measured, so the window need not be shown.
    void phoneLettersOnlyWhenAsked()
    {
        freshWindow();
        auto *field = hiddenField();
        auto *plain = new NumericKeyboard({.keyWidth = 80, .keyHeight = 50, .controller = field});
        auto *lettered = new NumericKeyboard(
            {.keyWidth = 80, .keyHeight = 50, .controller = field, .showLetters = true});
        m_column->addWidget(plain);
        m_column->addWidget(lettered);
        for (KeyboardButton *key : plain->findChildren<KeyboardButton *>())
            QVERIFY(key->subLabel().isEmpty());
        // The letters are compared in exactly this order, so sorting them in the keypad would
        // break the test. The keys 1 and 0 carry none even when letters are switched on.
        QCOMPARE(keypad_parts::digit(lettered, 7)->subLabel(), QStringLiteral("PRQS"));
        QCOMPARE(keypad_parts::digit(lettered, 2)->subLabel(), QStringLiteral("ABC"));
        QVERIFY(keypad_parts::digit(lettered, 1)->subLabel().isEmpty());
        QVERIFY(keypad_parts::digit(lettered, 0)->subLabel().isEmpty());
    }

    void cornerKeysArePlacedAsGiven()
    {
        freshWindow();
        auto *field = hiddenField(QStringLiteral("5"));
        int plu = 0;
        // The counter tells the two kinds of call apart: a press that passes a text adds 100, one
        // without adds 1. A final value of 1 thus proves exactly one press and no text.
        auto *pluKey = new KeyboardButton(
            {.onPressed = [&](std::optional<QString> t) { plu += t ? 100 : 1; },
             .label = QStringLiteral("PLU"),
             .width = 90,
             .height = 60});
        // The key was created without a parent. Passing it as rightKey makes the keypad its
        // parent, which also settles who deletes it.
        auto *pad = new NumericKeyboard(
            {.keyWidth = 90, .keyHeight = 60, .controller = field, .rightKey = pluKey});
        m_column->addWidget(pad);
        showWindow();
        // The corner beside 0, in place of the keypad's own submit key.
        QVERIFY(!keypad_parts::key(pad, "right"));
        QCOMPARE(pluKey->parentWidget(), pad);
        // Same row as the 0 and to the right of it; the exact distance is left open.
        QCOMPARE(pluKey->y(), keypad_parts::digit(pad, 0)->y());
        QVERIFY(pluKey->x() > keypad_parts::digit(pad, 0)->x());
        QTest::mouseClick(pluKey, Qt::LeftButton);
        // Without a field of its own it reports the press without text and types nothing.
        QCOMPARE(plu, 1);
        QCOMPARE(field->text(), QStringLiteral("5"));
    }

    // --- the quantity field
    void quantitySteps_data()
    {
        QTest::addColumn<bool>("digitsOnly");
        QTest::addColumn<QString>("start");
        QTest::addColumn<Step>("action");
        QTest::addColumn<QString>("shown");
        // The button is looked up when the step runs, not when the table is built, because the
        // widget does not exist until quantitySteps() creates it for the row.
        const auto tap = [](const char *button) {
            return Step([button](QuantityItem *item, QLineEdit *) {
                QTest::mouseClick(item->findChild<KitButton *>(button), Qt::LeftButton);
            });
        };
        // Sends the key to the field itself, with the modifiers that distinguish the numeric pad
        // from the main keys.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers) {
            return Step([k, modifiers](QuantityItem *, QLineEdit *field) { QTest::keyClick(field, k, modifiers); });
        };
        const Step plus = tap("quantity_plus");
        const Step minus = tap("quantity_minus");
        // An empty field counts as zero for plus. The result follows the mode: 1,000 with
        // decimals, plain 1 for whole quantities.
        QTest::newRow("empty plus") << false << "" << plus << "1,000";
        QTest::newRow("empty plus whole") << true << "" << plus << "1";
        // Minus on an empty field does nothing, and going from 1,000 down leaves the field empty
        // too, so the buttons produce neither a zero nor a negative quantity.
        QTest::newRow("empty minus") << false << "" << minus << "";
        QTest::newRow("one minus is empty, not zero") << false << "1,000" << minus << "";
        QTest::newRow("2,500 minus") << false << "2,500" << minus << "1,500";
        QTest::newRow("whole 3 plus") << true << "3" << plus << "4";
        QTest::newRow("numeric pad plus") << false << "1,000" << key(Qt::Key_Plus, Qt::KeypadModifier)
                                          << "2,000";
        // The minus of the numeric pad must be caught as a step before it reaches the text.
        // Handled as typed input, it would empty the field.
        QTest::newRow("numeric pad minus") << false << "3,000" << key(Qt::Key_Minus, Qt::KeypadModifier)
                                           << "2,000";
        QTest::newRow("delete") << false << "3,000" << key(Qt::Key_Delete, Qt::NoModifier) << "";
        // The grouping dot has to be understood on reading and set again on writing: 1234.5 plus 1
        // is shown as 1.235,500.
        QTest::newRow("grouped thousands") << false << "1.234,500" << plus << "1.235,500";
    }
    // Runs one step on a new item, then checks text, caret and focus together, since a step should
    // leave the field ready for typing.
    void quantitySteps()
    {
        QFETCH(bool, digitsOnly);
        QFETCH(QString, start);
        QFETCH(Step, action);
        QFETCH(QString, shown);
        freshWindow();
        auto *field = new QLineEdit;
        auto *item = new QuantityItem(field, {.width = 200, .digitsOnly = digitsOnly});
        m_column->addWidget(item);
        showWindow();
        // setText() puts the start value in directly; typed characters would pass through the
        // shift rule first.
        field->setText(start);
        action(item, field);
        QTest::qWait(20); // nothing may rewrite the field afterwards
        QCOMPARE(field->text(), shown);
        QCOMPARE(field->cursorPosition(), int(field->text().size()));
        // The test never sets the focus itself. A tap on plus or minus must therefore not leave it
        // on the button, or the next digits typed would miss the field.
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void quantityFieldShiftsTypedDigits()
    {
        freshWindow();
        auto *field = new QLineEdit;
        auto *item = new QuantityItem(field, {.width = 200});
        auto *whole = new QLineEdit;
        auto *wholeItem = new QuantityItem(whole, {.width = 200, .digitsOnly = true});
        m_column->addWidget(item);
        m_column->addWidget(wholeItem);
        showWindow();
        QTest::keyClicks(field, QStringLiteral("1500"));
        QCOMPARE(field->text(), QStringLiteral("1,500"));
        // With digitsOnly the comma and the letter are dropped and the digits stay, giving 150,
        // whereas a letter typed into an amount empties the field.
        QTest::keyClicks(whole, QStringLiteral("1,5x0"));
        QCOMPARE(whole->text(), QStringLiteral("150"));
        QCOMPARE(item->input()->field()->placeholderText(), l10n::tr(QStringLiteral("quantity")));
    }

    void scaleWeightIsWrittenWithThreeDecimals_data()
    {
        QTest::addColumn<bool>("scaleEnabled");
        QTest::addColumn<bool>("digitsOnly");
        // An empty optional stands for a reading that failed.
        QTest::addColumn<std::optional<double>>("weight");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("reads");
        QTest::newRow("weight") << true << false << std::optional<double>(0.754) << "0,754" << 1;
        // A weight is written with three decimals even into a field for whole quantities, so such
        // a field can hold a fraction after a reading.
        QTest::newRow("whole quantities too") << true << true << std::optional<double>(1.25) << "1,250" << 1;
        QTest::newRow("error reply leaves the field") << true << false << std::optional<double>() << "2,000" << 1;
        QTest::newRow("no scale, no reading") << false << false << std::optional<double>(0.5) << "2,000" << 0;
    }
    void scaleWeightIsWrittenWithThreeDecimals()
    {
        QFETCH(bool, scaleEnabled);
        QFETCH(bool, digitsOnly);
        QFETCH(std::optional<double>, weight);
        QFETCH(QString, shown);
        QFETCH(int, reads);
        // Static variables can be used in the lambda without capturing them, so the coroutine
        // keeps no reference to a stack frame or a closure that may be gone. They outlive a row,
        // which is why both are set anew before each use.
        static int s_reads;
        static std::optional<double> s_weight;
        s_reads = 0;
        s_weight = weight;
        // The reader is set on the class and not on one item. It counts its calls, so the test can
        // tell a refused reading from one that returned nothing.
        QuantityItem::setScaleReader([]() -> QCoro::Task<std::optional<double>> {
            ++s_reads;
            co_return s_weight;
        });
        freshWindow();
        auto *field = new QLineEdit;
        auto *item = new QuantityItem(field, {.width = 200, .digitsOnly = digitsOnly,
                                              .scaleEnabled = scaleEnabled});
        m_column->addWidget(item);
        showWindow();
        // The scale button exists only when the option is on; otherwise it is left out, not merely
        // disabled.
        QCOMPARE(item->findChild<KitButton *>("quantity_scale") != nullptr, scaleEnabled);
        field->setText(digitsOnly ? QStringLiteral("2") : QStringLiteral("2,000"));
        // A whole-number field starts from "2", so that would be the text to expect if no weight
        // arrived. With a weight, the table's own text applies.
        if (digitsOnly)
            shown = weight ? shown : QStringLiteral("2");
        field->setFocus();
        // Starts the caret at the front, so that finding it at the end later is proof that it was
        // moved.
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_PageDown);
        // The reading runs as a coroutine and may finish after the key event, so the count and the
        // text are polled rather than compared once.
        QTRY_COMPARE(s_reads, reads);
        QTRY_COMPARE(field->text(), shown);
        // Applies to the failed reading as well: the text stays 2,000, yet the caret is expected
        // at its end.
        if (reads)
            QCOMPARE(field->cursorPosition(), int(field->text().size()));
        // The next step brings the field back to whole numbers: 1,250 plus 1 is 2,25, and without
        // the fraction 2 is shown.
        if (digitsOnly && weight) {
            QTest::mouseClick(item->findChild<KitButton *>("quantity_plus"), Qt::LeftButton);
            QCOMPARE(field->text(), QStringLiteral("2"));
        }
    }

    // Down and Return lead to nextFocus, Up and Escape to previousFocus. The focus is put back on
    // the middle field before each key, so each move is judged on its own.
    void quantityKeysMoveBetweenFields()
    {
        freshWindow();
        auto *before = new QLineEdit;
        auto *field = new QLineEdit;
        auto *after = new QLineEdit;
        auto *lonely = new QLineEdit;
        m_column->addWidget(before);
        m_column->addWidget(new QuantityItem(field, {.width = 200, .nextFocus = after,
                                                     .previousFocus = before}));
        m_column->addWidget(after);
        // Has neither neighbour set, although other fields stand above it in the same column: the
        // order in the layout must not serve as a substitute.
        m_column->addWidget(new QuantityItem(lonely, {.width = 200}));
        showWindow();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), after);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), before);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), before);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), after);
        // Without neighbours the arrows leave the focus where it is.
        lonely->setFocus();
        QTest::keyClick(lonely, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), lonely);
    }

    void unreadableQuantityReachesErrorCapture()
    {
        QStringList errors;
        // Only the first argument is kept. The sink refers to a local list and stays installed
        // until cleanup() replaces it.
        async::setErrorSink([&](const QString &what, const QString &) { errors << what; });
        freshWindow();
        auto *field = new QLineEdit;
        auto *item = new QuantityItem(field, {.width = 200});
        m_column->addWidget(item);
        showWindow();
        // Typing "abc" would only empty the field. Writing it from the program is the way to get
        // an unreadable quantity in front of the plus button.
        field->setText(QStringLiteral("abc"));
        QTest::mouseClick(item->findChild<KitButton *>("quantity_plus"), Qt::LeftButton);
        // The text is neither cleared nor counted as zero, and the failure is reported exactly
        // once.
        QCOMPARE(field->text(), QStringLiteral("abc"));
        QCOMPARE(errors.size(), 1);
    }

    // --- the main input and the action buttons
    void mainInputEnterSubmitsOrMovesOn()
    {
        freshWindow();
        auto *first = new QLineEdit;
        auto *second = new QLineEdit;
        auto *third = new QLineEdit;
        int submitted = 0;
        // Without onSubmit, Return hands the focus to the next field. With it, as in the second
        // input, the callback runs once and the focus stays.
        m_column->addWidget(new MainInput(first, {.width = 300}));
        m_column->addWidget(new MainInput(second, {.onSubmit = [&] { ++submitted; }, .width = 300}));
        m_column->addWidget(third);
        showWindow();
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), second);
        QTest::keyClick(second, Qt::Key_Return);
        QCOMPARE(submitted, 1);
        QCOMPARE(QApplication::focusWidget(), second);
    }

    void mainInputClearAndReadOnly()
    {
        freshWindow();
        auto *field = new QLineEdit(QStringLiteral("4711"));
        auto *locked = new QLineEdit(QStringLiteral("12"));
        int cleared = 0;
        auto *input = new MainInput(field, {.onClear = [&] { ++cleared; }, .hint = QStringLiteral("code"),
                                            .width = 320});
        // The label needs room of its own, so this input must be taller than the 54 pixels of one
        // without a label.
        auto *labelled = new MainInput(new QLineEdit, {.label = QStringLiteral("Price"), .width = 320});
        auto *readOnly = new MainInput(locked, {.width = 320, .readOnly = true});
        m_column->addWidget(input);
        m_column->addWidget(labelled);
        m_column->addWidget(readOnly);
        showWindow();
        QCOMPARE(input->height(), 54);
        QCOMPARE(input->width(), 320);
        QVERIFY(labelled->height() > 54);
        // The clear button refuses the focus, so a tap on it does not pull the focus out of the
        // field.
        QCOMPARE(input->clearButton()->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(input->clearButton(), Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(cleared, 1);
        // Read-only here means that both the field and its clear button are disabled, so the click
        // below must leave the 12 in place.
        QVERIFY(!locked->isEnabled());
        QVERIFY(!readOnly->clearButton()->isEnabled());
        QTest::mouseClick(readOnly->clearButton(), Qt::LeftButton);
        QCOMPARE(locked->text(), QStringLiteral("12"));
    }

    void actionButtonsShareTheRow()
    {
        freshWindow();
        int confirmed = 0;
        // No cancel callback is given. The cancel button must still be enabled, and clicking it
        // must not trigger the confirm action.
        auto *buttons = new ActionButtons({.onConfirm = [&] { ++confirmed; }});
        // The row is placed by hand instead of in the column, so its width is exactly 400 and the
        // button positions can be calculated.
        buttons->setParent(m_window.get());
        buttons->setGeometry(0, 0, 400, 44);
        showWindow();
        QCOMPARE(buttons->confirmButton()->text(), QStringLiteral("OK"));
        QCOMPARE(buttons->cancelButton()->text(), l10n::tr(QStringLiteral("cancel")));
        // The two buttons share the width after a gap of 10: (400 - 10) / 2 is 195 each, and the
        // second begins at 195 + 10 = 205.
        QCOMPARE(buttons->confirmButton()->geometry(), QRect(0, 0, 195, 44));
        QCOMPARE(buttons->cancelButton()->geometry(), QRect(205, 0, 195, 44));
        QVERIFY(buttons->cancelButton()->isEnabled());
        QTest::mouseClick(buttons->cancelButton(), Qt::LeftButton);
        QCOMPARE(confirmed, 0);
        QTest::mouseClick(buttons->confirmButton(), Qt::LeftButton);
        QCOMPARE(confirmed, 1);
    }

    // The kept heights are the label's own, and a new text or font is measured again.
    void wrappingLabelHeightsFollowTextAndFont_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The pairs change length in both directions, so a height kept from the first text would
        // be too small in one row and too large in the other.
        QTest::newRow("short to long") << QStringLiteral("Укупно: 95,00")
                                       << QStringLiteral("Укупно (попуст 10%): 1.234.567,89 и још један ред текста");
        QTest::newRow("long to short") << QStringLiteral("Готовина: 1.000,00 уплаћено преко два реда у уској колони")
                                       << QStringLiteral("Картица");
    }
    void wrappingLabelHeightsFollowTextAndFont()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Neither label is shown, as heightForWidth() needs no window. The plain word-wrapping
        // QLabel serves as the reference, so no pixel height depends on the fonts of the machine.
        WrappingLabel kept(first);
        QLabel plain(first);
        plain.setWordWrap(true);
        const auto sameAt = [&](int width) { return kept.heightForWidth(width) == plain.heightForWidth(width); };
        // The widths 120 and 60 come up twice with others in between, so the second request may be
        // answered from a kept height and must still match.
        for (const int width : {60, 120, 400, 120, 60})
            QVERIFY2(sameAt(width), qPrintable(QString::number(width)));
        // The widths that follow were all measured with the old text, so a height that was not
        // dropped on setText() would show up here. The font change below tests the same for
        // setFont().
        kept.setText(second);
        plain.setText(second);
        for (const int width : {60, 120, 400})
            QVERIFY2(sameAt(width), qPrintable(QStringLiteral("new text at %1").arg(width)));
        QFont big = kept.font();
        big.setPixelSize(30);
        kept.setFont(big);
        plain.setFont(big);
        for (const int width : {60, 120, 400})
            QVERIFY2(sameAt(width), qPrintable(QStringLiteral("new font at %1").arg(width)));
    }

    void faceKeysTellTheirPartsApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Starts each key from the same prefix and lets the caller add the parts, so two keys can
        // differ only through what was streamed in.
        const auto key = [](const std::function<void(kit::FaceKey &)> &parts) {
            kit::FaceKey k(QLatin1StringView("face"));
            parts(k);
            return k.text();
        };
        // Joined without a mark between them, 1 and 23 would read the same as 12 and 3. The key
        // must record where each part ends.
        QTest::newRow("where a number ends") << key([](kit::FaceKey &k) { k << 1 << 23; })
                                             << key([](kit::FaceKey &k) { k << 12 << 3; });
        QTest::newRow("a state") << key([](kit::FaceKey &k) { k << true << false; })
                                 << key([](kit::FaceKey &k) { k << false << true; });
        QTest::newRow("a colour") << key([](kit::FaceKey &k) { k << QColor(Qt::red).rgba(); })
                                  << key([](kit::FaceKey &k) { k << QColor(Qt::blue).rgba(); });
        // Both values would become 0 if they were converted to whole numbers, so the fraction has
        // to enter the key.
        QTest::newRow("an opacity") << key([](kit::FaceKey &k) { k << 0.5; })
                                    << key([](kit::FaceKey &k) { k << 0.25; });
        QTest::newRow("a text") << key([](kit::FaceKey &k) { k << QStringLiteral("Готовина"); })
                                << key([](kit::FaceKey &k) { k << QStringLiteral("Картица"); });
        // The bold font differs from the default one in weight alone, and that must be enough for
        // another key.
        QFont bold;
        bold.setBold(true);
        QTest::newRow("a font") << key([](kit::FaceKey &k) { k << QFont(); })
                                << key([bold](kit::FaceKey &k) { k << bold; });
    }
    void faceKeysTellTheirPartsApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Two different faces with the same text would be taken for one and the same.
        QVERIFY(first != second);
    }

    // The fonts' keys are kept for a handful of fonts: more fonts than that, asked in turn,
    // each keep a key of their own.
    void faceKeysFollowManyFonts()
    {
        QList<QFont> fonts;
        // Sizes 10 to 49 give 40 different fonts, meant to be more than are kept at one time.
        for (int px = 10; px < 50; ++px) {
            QFont f;
            f.setPixelSize(px);
            fonts.append(f);
        }
        const auto keyOf = [](const QFont &f) {
            kit::FaceKey k(QLatin1StringView("face"));
            k << f;
            return k.text();
        };
        // The second round asks again for fonts that many others have followed since. A key that
        // was dropped must be built anew, and one that was kept must not be returned for another
        // font. The expected text is the prefix, the font's own key and a closing colon.
        for (int round = 0; round < 2; ++round)
            for (const QFont &f : fonts)
                QCOMPARE(keyOf(f), QStringLiteral("face:") + f.key() + u':');
    }
};

// Provides main() with the application object and runs the private slots in the order of their
// declaration, each with the rows of its _data function. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstKitInput)
#include "tst_kit_input.moc"
