// The address (and, for some openers, the format or the attachments) of a document that the
// middleware is to send by e-mail. The dialog only asks: after the cashier's confirmation it
// closes and hands the answer to its opener, which does the sending.
#pragma once

#include "ui/screens/screen_factories.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FieldFrame;
class KitButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class EmailDialog : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // The address and the choice: the ticked attachments joined with "," in the order
        // they were ticked, else the chosen format, else none.
        std::function<void(QString address, std::optional<QString> choice)> onConfirm;
        // Starts from, and stores to, the last address sent to.
        bool rememberAddress = false;
        // The question before the answer, given the address as p; "confirmEmail" when none.
        std::optional<QString> confirmTextKey;
        // Offered in a drop-down, exactly one chosen; empty: none offered.
        QStringList formats;
        // Offered as check boxes, at least one ticked; empty: none offered.
        QStringList attachments;
        // Where the buyer list comes from; no picker button without its Clients screen.
        ScreenCatalogPtr screens;
    };

    explicit EmailDialog(Options options, QWidget *parent = nullptr);

    // Opens the dialog as a sheet (or in the pane); the page, for an opener that closes the
    // sheet itself later (the bill panel on the sales menu of a large window).
    static EmailDialog *open(QWidget *context, Options options);

    // The buyer picker's answer: the buyer's e-mail (empty when it has none) goes into the
    // field and the picker closes; format and attachments stay. Invokable by name, so the
    // picker needs no header of this dialog.
    Q_INVOKABLE void takePickedEmail(const QString &email);

    // Objects: "emailDialog", the field "emailAddress" in its frame "emailAddressFrame" (its
    // error line shows the address check), its clear button "emailAddressClear", the
    // buyer picker's button "emailClientSearch" (only when the buyer list is installed), the
    // formats "emailFormat", the attachments "emailAttachment_<name>" and their check's
    // message "emailAttachmentError"; "emailConfirm" and "emailCancel".

Q_SIGNALS:
    // The confirmation question has been answered (tests wait for it).
    void questionClosed(bool confirmed);

private:
    void setData();
    void cleanForm();
    bool checkAttachments();
    void toggleAttachment(const QString &name, bool ticked);
    void openClientsPicker();

    Options m_options;
    QLineEdit *m_address;
    FieldFrame *m_addressFrame;
    QComboBox *m_formats = nullptr;
    QLabel *m_attachmentError = nullptr;
    std::optional<QString> m_format;
    QStringList m_ticked;
    bool m_asking = false;
    bool m_pickerOpen = false;
};
