/*
 * Asks for an e-mail address, with an optional format or set of attachments, and hands the answer
 * to the opener's callback once a yes/no question is confirmed. The constructor builds only the
 * rows its options call for and then fills in the starting values. Confirming runs setData(),
 * which checks the input and starts askAndAnswer() as a detached coroutine; that one stores the
 * preferences, closes the page and calls back, in this order. m_asking keeps a second question
 * from opening meanwhile, and m_pickerOpen records whether the buyer picker is the layer to close
 * when an address comes back.
 */
#include "ui/dialogs/email_dialog.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "core/rules/validators.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/screen_factories.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Takes plain Latin-1 literals so that the constructor's label keys stay short.
QString tk(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// Null when there is no data service or it has no preferences; callers then neither read nor store
// remembered values, and the dialog still works.
Preferences *prefs()
{
    DataService *data = DataService::instance();
    return data ? data->prefs() : nullptr;
}

// The question before the answer; its own coroutine so the dialog may go while it waits.
QCoro::Task<> askAndAnswer(QPointer<EmailDialog> dialog, QString text, QString address,
                           std::optional<QString> choice, bool remember,
                           std::optional<QString> format,
                           std::function<void(QString, std::optional<QString>)> onConfirm)
{
    // All that is needed after the wait came in as parameters by value, so the rest of this
    // coroutine reads nothing from the dialog's members.
    YesNoDialog::Options options;
    options.text = text;
    auto *question = new YesNoDialog(std::move(options));
    question->setObjectName(QStringLiteral("emailConfirmDialog"));
    const int result = co_await kit::openDialog(dialog, question);
    const bool confirmed = result == QDialog::Accepted;
    // The dialog can be destroyed while the question is open; then nothing is stored and the
    // opener gets no answer.
    if (!dialog)
        co_return;
    // Emitted for a refusal as well, and before anything is stored or closed, so a listener sees
    // the dialog still in place.
    Q_EMIT dialog->questionClosed(confirmed);
    if (!confirmed)
        co_return;
    // Stored only after a yes. The address is kept only for openers that asked for it, while a
    // format is kept whenever the drop-down was offered.
    if (Preferences *store = prefs()) {
        if (remember)
            pref::kLastSendEmailAdr.set(*store, address);
        if (format)
            pref::kLastSendEmailFormat.set(*store, *format);
    }
    // Outside the large layout this closes the dialog's sheet; on it, the pane's page.
    AdaptiveLayoutRoute::pop(dialog);
    // Called after the page is popped, so an opener that shows something of its own does not do so
    // beneath this dialog. It uses the copied address and choice, which stay valid even if popping
    // deletes the dialog.
    if (onConfirm)
        onConfirm(address, choice);
}

} // namespace

// The options are moved into m_options first; from here on only the member may be read, as the
// parameter has been emptied.
EmailDialog::EmailDialog(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_address(new QLineEdit(this))
{
    setObjectName(QStringLiteral("emailDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    auto *title = new QLabel(tk("emailFormTitle"), this);
    title->setObjectName(QStringLiteral("emailTitle"));
    QFont titleFont = title->font();
    titleFont = theme::scaledFont(titleFont, 1.3);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    // The address, the buyer picker and the formats share one row.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_address->setObjectName(QStringLiteral("emailAddress"));
    m_address->setPlaceholderText(tk("emailPlaceholder"));
    m_address->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_addressFrame = new FieldFrame(m_address, this);
    m_addressFrame->setObjectName(QStringLiteral("emailAddressFrame"));
    m_addressFrame->setLabel(tk("emailPlaceholder"));
    m_addressFrame->addTrailingButton(QStringLiteral("close"), [this] { m_address->clear(); })
        ->setObjectName(QStringLiteral("emailAddressClear"));
    row->addWidget(m_addressFrame, 1);

    // The buyer list is a screen of its own; until it is installed there is nothing to pick.
    if (m_options.screens && m_options.screens->has(screens::kClients)) {
        // Exists only when the catalogue has the buyer screen, which is why openClientsPicker()
        // can use m_options.screens without checking it.
        auto *search = new KitButton(QString(), this);
        search->setObjectName(QStringLiteral("emailClientSearch"));
        search->setIconName(QStringLiteral("person_search"));
        // Without focus of its own the button leaves the cursor in the address field when it is
        // tapped.
        search->setFocusPolicy(Qt::NoFocus);
        search->setFixedSize(kit::kMinTouch, kit::kMinTouch);
        connect(search, &KitButton::clicked, this, &EmailDialog::openClientsPicker);
        row->addWidget(search, 0, Qt::AlignVCenter);
    }

    // m_formats stays null when no formats are offered, and later code tests that pointer rather
    // than the list.
    if (!m_options.formats.isEmpty()) {
        m_formats = new QComboBox(this);
        m_formats->setObjectName(QStringLiteral("emailFormat"));
        m_formats->setMinimumHeight(kit::kMinTouch);
        // The upper-case text is for display only; m_format and the stored preference hold the
        // format as the opener spelled it, so "pdf" is shown as "PDF" but answered as "pdf".
        for (const QString &format : std::as_const(m_options.formats))
            m_formats->addItem(format.toUpper(), format);
        row->addWidget(m_formats, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);

    if (!m_options.attachments.isEmpty()) {
        auto *attachments = new QHBoxLayout;
        attachments->setSpacing(12);
        attachments->addWidget(new QLabel(tk("emailAttachments") + u':', this));
        for (const QString &name : std::as_const(m_options.attachments)) {
            auto *box = new QCheckBox(name.toUpper(), this);
            // The name is built from the attachment as given, not from its upper-case caption; the
            // first box is looked up by it at the end of the constructor.
            box->setObjectName(QStringLiteral("emailAttachment_") + name);
            box->setMinimumHeight(kit::kMinTouch);
            // The name is captured by value because the loop variable is gone by the time a box is
            // toggled.
            connect(box, &QCheckBox::toggled, this,
                    [this, name](bool ticked) { toggleAttachment(name, ticked); });
            attachments->addWidget(box);
        }
        attachments->addStretch();
        column->addLayout(attachments);
        m_attachmentError = new QLabel(this);
        m_attachmentError->setObjectName(QStringLiteral("emailAttachmentError"));
        QPalette palette = m_attachmentError->palette();
        palette.setColor(QPalette::WindowText, theme::errorColor());
        m_attachmentError->setPalette(palette);
        QFont small = m_attachmentError->font();
        small.setPixelSize(12);
        m_attachmentError->setFont(small);
        // Hidden until checkAttachments() finds nothing ticked.
        m_attachmentError->hide();
        column->addWidget(m_attachmentError);
    }

    ActionButtons::Options actions;
    actions.onConfirm = [this] { setData(); };
    actions.onCancel = [this] { cleanForm(); };
    auto *buttons = new ActionButtons(std::move(actions), this);
    buttons->confirmButton()->setObjectName(QStringLiteral("emailConfirm"));
    buttons->cancelButton()->setObjectName(QStringLiteral("emailCancel"));
    column->addWidget(buttons);
    column->addStretch();

    // The starting values.
    Preferences *store = prefs();
    if (m_options.rememberAddress && store)
        m_address->setText(pref::kLastSendEmailAdr.value(*store));
    // The remembered format is matched exactly. With formats "pdf" and "xml", a stored "xml" gives
    // index 1; a stored value that is not offered, or none at all, gives -1 and so falls back to
    // index 0.
    if (m_formats) {
        const std::optional<QString> last
            = store ? pref::kLastSendEmailFormat.get(*store) : std::nullopt;
        const qsizetype at = last ? m_options.formats.indexOf(*last) : -1;
        m_formats->setCurrentIndex(int(at < 0 ? 0 : at));
        // Set by hand because the change handler is connected only on the next line and so misses
        // the initial selection.
        m_format = m_options.formats.at(m_formats->currentIndex());
        connect(m_formats, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                m_format = m_options.formats.at(index);
        });
    }
    // The first attachment starts ticked. setChecked() fires the toggled handler connected above,
    // which puts the name into m_ticked, so the error label must already exist here.
    if (!m_options.attachments.isEmpty()) {
        if (auto *first = findChild<QCheckBox *>(QStringLiteral("emailAttachment_")
                                                 + m_options.attachments.first()))
            first->setChecked(true);
    }
}

// The dialog is created without a parent and handed to myModal, which runs detached; the pointer
// is returned at once, without waiting for an answer.
EmailDialog *EmailDialog::open(QWidget *context, Options options)
{
    auto *dialog = new EmailDialog(std::move(options));
    async::startDetached(myModal(context, dialog), QStringLiteral("e-mail address"));
    return dialog;
}

void EmailDialog::toggleAttachment(const QString &name, bool ticked)
{
    // Removing before appending keeps a name from standing twice and makes the order that of the
    // last tick: ticking a and b, then unticking and ticking a again, gives "b,a".
    m_ticked.removeAll(name);
    if (ticked)
        m_ticked.append(name);
    checkAttachments();
}

// Also updates the error line, so it serves both as the live check after each toggle and as the
// final one in setData(). With no attachments offered there is nothing to require and it passes.
bool EmailDialog::checkAttachments()
{
    if (m_options.attachments.isEmpty() || !m_attachmentError)
        return true;
    const bool ok = !m_ticked.isEmpty();
    m_attachmentError->setText(ok ? QString() : tk("emailAttachmentRequired"));
    m_attachmentError->setVisible(!ok);
    return ok;
}

void EmailDialog::setData()
{
    // Stays set until the question coroutine has ended, so a second tap on confirm does not stack
    // another question.
    if (m_asking)
        return;
    // As typed: a blank at either end is a wrong address, not one to tidy up.
    const QString address = m_address->text();
    const bool addressOk = isValidEmail(address);
    m_addressFrame->setErrorText(addressOk ? QString() : tk("errorEmailFormat"));
    // Run before the combined test, not inside it, so that a wrong address and a missing
    // attachment are both shown at once.
    const bool attachmentsOk = checkAttachments();
    if (!addressOk || !attachmentsOk)
        return;

    // Attachments take precedence over a format when both are offered; with neither, the choice
    // stays empty.
    std::optional<QString> choice;
    if (!m_options.attachments.isEmpty())
        choice = m_ticked.join(u',');
    else if (m_formats)
        choice = m_format;
    const QString key = m_options.confirmTextKey.value_or(QStringLiteral("confirmEmail"));
    m_asking = true;
    const QPointer<EmailDialog> self(this);
    // The wrapper captures nothing and takes the dialog and the task as parameters, because a
    // coroutine's parameters live in its frame while the captures of this temporary lambda would
    // be gone after the first suspension. It clears m_asking whether the answer was yes or no,
    // provided the dialog still exists.
    async::startDetached(
        [](QPointer<EmailDialog> dialog, QCoro::Task<> question) -> QCoro::Task<> {
            co_await std::move(question);
            if (dialog)
                dialog->m_asking = false;
        }(self, askAndAnswer(self, l10n::tr(key, {{QStringLiteral("p"), address}}), address,
                             choice, m_options.rememberAddress, m_formats ? m_format : std::nullopt,
                             m_options.onConfirm)),
        QStringLiteral("e-mail confirmation"));
}

// The cancel button empties the address only; the dialog stays open, with format and ticks as they
// were.
void EmailDialog::cleanForm()
{
    m_address->clear();
}

void EmailDialog::takePickedEmail(const QString &email)
{
    m_address->setText(email);
    // The flag is lowered before closing, and the topmost layer is closed only if the picker was
    // open; otherwise a call by name could close this dialog's own layer.
    if (m_pickerOpen) {
        m_pickerOpen = false;
        ModalLayer::closeTopmost(this);
    }
}

void EmailDialog::openClientsPicker()
{
    ScreenArgs args;
    // The picker answers through takePickedEmail on this object.
    args.routeArguments.insert(QStringLiteral("picker"), true);
    args.routeArguments.insert(QStringLiteral("pickerTarget"),
                               QVariant::fromValue<QObject *>(this));
    QWidget *page = m_options.screens->create(screens::kClients, args);
    MyModalOptions options;
    options.asModalOnLarge = true;
    m_pickerOpen = true;
    const QPointer<EmailDialog> self(this);
    // Covers a picker that is closed without a choice, so that a later takePickedEmail() does not
    // close some other layer. The guarded pointer allows for the dialog going first.
    options.onClose = [self] {
        if (self)
            self->m_pickerOpen = false;
    };
    async::startDetached(myModal(this, page, std::move(options)),
                         QStringLiteral("buyer picker"));
}
