// The terms of use, shown on the intro page until they are accepted once for the
// installation. It closes only by accepting: Escape and a tap beside it do nothing. The
// page sends the acceptance and closes the dialog when the middleware has taken it.
#pragma once

#include "ui/dialogs/kit_dialog.h"

class KitButton;

class TermsDialog : public KitDialog
{
    Q_OBJECT
public:
    explicit TermsDialog(QWidget *parent = nullptr);

    void reject() override {}

Q_SIGNALS:
    // The accept button was pressed; the dialog stays open until done() is called.
    void acceptRequested();

private:
    KitButton *m_accept = nullptr;
};
