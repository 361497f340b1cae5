// The security element's PIN (smart card) or PAK (virtual fiscal processor): takes it,
// hands it to the fiscal processor and shows its answer with the attempts left.
#pragma once

#include "core/models/json_rules.h"
#include "core/models/lpfr/internal_status.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class NumericKeyboard;
class PinDots;
class QLabel;
class QLineEdit;
class QToolButton;

class CardPin : public QWidget
{
    Q_OBJECT

public:
    explicit CardPin(QWidget *parent = nullptr);

    QCoro::Task<> submitPin(QString pin);
    // The lines of the certificate dialog.
    QString certificateText() const;
    static QString dateText(const Json &certificate, const char *key);

    bool isVirtual() const { return m_virtual; }
    int pinLength() const { return m_virtual ? 6 : 4; }
    // Its parts: the field ("cardPinField", or "pinCodeTextField-6" for the virtual
    // processor), "cardPinDots", "cardPinKeypad", "eyeButton", "cardPinMessage" and
    // "cardPinStatus".
    bool busy() const { return m_busy; }

Q_SIGNALS:
    void answered();

private:
    // The status line under the message: the status code and attempts left.
    QString statusLine() const;
    QCoro::Task<> getData();
    void refresh();
    void showCertificate();

    bool m_virtual = false;
    bool m_visible = false;
    bool m_busy = false;
    std::optional<Json> m_certificate;
    std::optional<InternalStatus> m_internal;
    QString m_message;
    std::optional<qint64> m_attemptsLeft;
    std::optional<QString> m_statusCode;

    QLineEdit *m_input = nullptr;
    PinDots *m_dots = nullptr;
    NumericKeyboard *m_keypad = nullptr;
    QToolButton *m_eye = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_uid = nullptr;
};
