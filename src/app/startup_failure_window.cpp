/*
 * Lays out a title, the reason and a close button in one column, and turns closing the window, by
 * the button or by its frame, into the end of the event loop with code 1.
 */
#include "app/startup_failure_window.h"

#include "ui/widgets/primitives/kit_button.h"
#include "core/localization/localization.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartupFailureWindow::StartupFailureWindow(const QString &reason, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("startupFailure"));
    setWindowTitle(l10n::tr(QStringLiteral("startupFailedTitle")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);
    auto *title = new QLabel(l10n::tr(QStringLiteral("startupFailedTitle")), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *text = new QLabel(reason, this);
    text->setObjectName(QStringLiteral("reason"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *close = new KitButton(l10n::tr(QStringLiteral("close")), this);
    // The button only closes the window, so both ways of closing pass through closeEvent and give
    // the same exit code.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(title);
    column->addWidget(text);
    column->addStretch(1);
    column->addWidget(close, 0, Qt::AlignRight);
    resize(480, 240);
}

void StartupFailureWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // This makes a running event loop return 1; before exec() it would do nothing, so the window
    // relies on the loop already running.
    QCoreApplication::exit(1);
}
