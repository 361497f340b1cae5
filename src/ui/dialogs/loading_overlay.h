// The blocking overlay over a long middleware call: the cashier cannot start a second
// operation or change the bill underneath while it shows. Without a message it is a dimmed
// layer with a spinner; with one, a small card with the spinner and the message. Neither
// can be closed by the user.
#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <type_traits>
#include <memory>
#include <optional>

class ModalLayer;
class QWidget;

class LoadingOverlay
{
public:
    // An overlay for the context's window, not yet shown. Copies share one overlay.
    static LoadingOverlay of(QWidget *context, std::optional<QString> message = {});

    void show();
    void hide();
    bool isShown() const { return m_state->shown; }
    ModalLayer *layer() const { return m_state->layer; }

    // Shows the overlay while the task runs and hides it on success and on failure alike;
    // gives the task's value or rethrows its failure.
    template<typename T>
    QCoro::Task<T> during(QCoro::Task<T> task)
    {
        return runDuring(*this, std::move(task));
    }

private:
    struct State
    {
        QPointer<QWidget> context;
        std::optional<QString> message;
        QPointer<QWidget> window;
        QPointer<ModalLayer> layer;
        bool shown = false;
    };

    template<typename T>
    static QCoro::Task<T> runDuring(LoadingOverlay overlay, QCoro::Task<T> task)
    {
        overlay.show();
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            overlay.hide();
            if (failure)
                std::rethrow_exception(failure);
        } else {
            std::optional<T> value;
            try {
                value.emplace(co_await std::move(task));
            } catch (...) {
                failure = std::current_exception();
            }
            overlay.hide();
            if (failure)
                std::rethrow_exception(failure);
            co_return std::move(*value);
        }
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
