// The cash-register keypad without its widgets: the one-line display text, the keys that
// turn it into pending quantity, price and discount (the state's KeypadPending part, which
// tells its own listeners), and the PLU step that hands the code to the entry form's
// look-up.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DataService;
class QKeyEvent;
struct Article;
struct LegacyInputData;

class CashRegisterKeypadLogic : public QObject
{
    Q_OBJECT
public:
    enum class Key { Digit, Comma, Backspace, Clear, X, Price, Percent, Plu, Scale };

    // What the host gives back for a code whose line is on the bill: the article found and
    // its quantity, price and discount texts after it took the pending ones.
    struct PluAnswer
    {
        std::optional<QString> articleLabel; // "name / unit"; none when not found
        QString quantity;
        QString price;
        QString discount;
    };
    // Texts "quantity", "price", "discount" and "plu" → the answer once the line is on the
    // bill, or none when the code or the line was refused.
    using OnPlu = std::function<QCoro::Task<std::optional<PluAnswer>>(QVariantMap texts)>;
    // The weight on the scale, or none.
    using ScaleReader = std::function<QCoro::Task<std::optional<double>>()>;

    CashRegisterKeypadLogic(DataService *state, OnPlu onPlu, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setScaleReader(ScaleReader reader) { m_scale = std::move(reader); }
    void setScaleEnabled(bool on) { m_scaleEnabled = on; }

    // The characters after the first ","; 0 without one.
    static int decimalCount(const QString &text);

    // One key; digit is the digit of a Digit key. False when the key changed nothing.
    bool press(Key key, int digit = 0);
    // The hardware key of an event, in the order Enter, Backspace, the comma keys, X, C,
    // P, the digits, PageDown, Delete/Escape; none for any other key.
    struct HardwareKey
    {
        Key key;
        int digit = 0;
    };
    static std::optional<HardwareKey> hardwareKey(const QKeyEvent &event, bool scaleEnabled);

    // The PLU step; completes when the host has answered. A PLU while one is still waiting
    // is ignored, so a code is never added twice by a repeated Enter.
    QCoro::Task<> pluPressed();
    // The scale's weight becomes the pending quantity.
    QCoro::Task<> readScale();
    // The display's close icon: the pending values go, the last line's texts stay hidden.
    void closeDisplay();
    // A scanned code: the display text, then the PLU step.
    void scanned(const QString &code);

    // The lines of the display panel for the record (the bill has lines or not).
    static QStringList panelLines(const LegacyInputData &data, bool billHasLines, QString *boldLine = nullptr);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    void alert(const QString &key);

    DataService *m_state;
    OnPlu m_onPlu;
    ScaleReader m_scale;
    bool m_scaleEnabled = false;
    QString m_text;
    bool m_pluRunning = false;
};
