// The card of a loading overlay with a message: a spinner over the message, at most 320
// wide. The user cannot close it; the overlay does.
#pragma once

#include "ui/dialogs/kit_dialog.h"

class MessageLoader : public KitDialog
{
    Q_OBJECT
public:
    explicit MessageLoader(const QString &message, QWidget *parent = nullptr);
};
