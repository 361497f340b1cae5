// The bill panel's only action while the bill is an e-invoice: opens the e-invoice form for
// the current bill ("emptyInvoice" for a bill without lines). The panel sets its width.
#pragma once

#include "ui/widgets/primitives/kit_button.h"

class DataService;

class EInvoiceButton : public KitButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 42;

    explicit EInvoiceButton(QWidget *parent = nullptr);
};
