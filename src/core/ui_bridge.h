// What core code may ask of the user. The program installs the real implementation at
// start-up; tests install a scripted one. Core code never includes a widget.
//
// Every text handed over is already translated; the bridge only shows it. Members that
// wait complete when the user has answered (or closed) what they opened.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <optional>

class UiBridge
{
public:
    // Only chooses the colour; a toast given no kind looks like an error.
    enum class ToastKind { Error, Success, Warning, Info };

    struct Alert
    {
        QString message;
        std::optional<QString> title;      // the translation of "error" when absent
        std::optional<QString> details;    // the underlying failure, shown small below
        std::optional<QString> actionText; // a button before "OK"; alert() then tells which
        bool barrierDismissible = false;   // a tap outside closes it
    };

    struct Question
    {
        QString text;                       // the translation of "areYouSure" when empty
        std::optional<QString> confirmText; // the translation of "confirm" when absent
        std::optional<QString> cancelText;  // the translation of "back" when absent
    };

    struct Picker
    {
        QString title;
        QStringList options;
        QStringList subtitles;       // a second line per option, where given
        std::optional<int> selected; // the option shown as the current choice
    };

    static constexpr int kDefaultToastMs = 3000;

    virtual ~UiBridge() = default;

    // A short notice that closes by itself; returns at once. Toasts queue in order.
    virtual void toast(QString text, ToastKind kind = ToastKind::Error,
                       int durationMs = kDefaultToastMs) = 0;

    // A blocking box the user has to close. True when closed by the action button, false
    // by "OK" or a tap outside.
    virtual QCoro::Task<bool> alert(Alert request) = 0;

    // True when the user confirms; false on cancel or when the question is dismissed.
    virtual QCoro::Task<bool> askYesNo(Question question) = 0;

    // The index of the chosen option, or nothing when the picker is closed without a choice.
    virtual QCoro::Task<std::optional<int>> pick(Picker picker) = 0;

    // Opens the named route as a new page; completes when that page closes.
    virtual QCoro::Task<> openPage(QString route, QVariantMap arguments = {}) = 0;

    // The missing-right sign-in: the login screen in its temporary mode, on top of
    // everything; completes when that page closes (signed in or not).
    virtual QCoro::Task<> showTemporaryLogin() = 0;

    // The installed bridge, or nullptr while none is (before start-up shows the root).
    static UiBridge *instance();
    static void install(UiBridge *bridge);
};
