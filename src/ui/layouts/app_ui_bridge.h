// What core code asks of the user, answered with the program's own screens: notices at the
// bottom of the window, alert and yes/no dialogs, a picker, and pages of the root navigator.
#pragma once

#include "core/ui_bridge.h"

class AppUiBridge : public UiBridge
{
public:
    void toast(QString text, ToastKind kind = ToastKind::Error, int durationMs = kDefaultToastMs) override;
    QCoro::Task<bool> alert(Alert request) override;
    QCoro::Task<bool> askYesNo(Question question) override;
    QCoro::Task<std::optional<int>> pick(Picker picker) override;
    QCoro::Task<> openPage(QString route, QVariantMap arguments = {}) override;
    QCoro::Task<> showTemporaryLogin() override;

    // Installs one bridge for the process.
    static void installForApplication();
};
