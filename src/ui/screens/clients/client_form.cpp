/*
 * Shows one buyer as editable fields and stores or deletes that buyer through the middleware. The
 * fields travel as one client_form::Fields value: showFields() writes it into the widgets,
 * readFields() collects it, and the rules in client_form check it and turn it into a record. A
 * save runs from confirmPressed() through a short delay into save(), which validates, finds the
 * record to update, stores it, reloads the lists and closes the form. The coroutines hold a
 * guarded pointer and test it after each wait, as the form can be destroyed meanwhile.
 */
#include "ui/screens/clients/client_form.h"

#include "core/localization/localization.h"
#include "core/middleware/catalogue_lookups.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/platform/async_utils.h"
#include "core/rules/buyer_codes.h"
#include "core/services/data_service.h"
#include "ui/dialogs/loading_overlay.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/my_modal.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/clients/companies_search.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/toasts.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/decimal_text_input_formatter.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUuid>

namespace {

QString tk(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

} // namespace

ClientForm::ClientForm(DataService *state, Options options, QWidget *parent)
    : QWidget(parent), m_state(state), m_options(std::move(options))
{
    setObjectName(QStringLiteral("clientForm"));
    FormBuilder form(this);

    // Registers the edit and its frame under one name, by which the other methods find them. A
    // name that was not registered yields a null pointer there, so renaming a field means changing
    // every lookup. The frame is not placed yet: the caller adds it to the form or to a row.
    const auto textField = [&](const char *name, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        FieldFrame *frame = form.field(edit, caption);
        frame->setObjectName(QLatin1String(name) + QStringLiteral("Frame"));
        m_fields.insert(QLatin1String(name), edit);
        m_frames.insert(QLatin1String(name), frame);
        return frame;
    };
    const auto clearable = [&](FieldFrame *frame) {
        QLineEdit *edit = frame->field();
        frame->addTrailingButton(QStringLiteral("close"), [edit] { edit->clear(); })
            ->setObjectName(edit->objectName() + QStringLiteral("Clear"));
        form.add(frame);
    };

    clearable(textField("clientName", tk("clientName")));

    // The buyer ID: its type menu, the value and the registry search side by side.
    m_typeButton = new QToolButton(this);
    m_typeButton->setObjectName(QStringLiteral("buyerIdType"));
    m_typeButton->setFixedSize(50, kit::kMinTouch);
    m_typeButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_typeButton);
    menu->setObjectName(QStringLiteral("buyerIdTypeMenu"));
    for (int code : buyer_codes::codes(buyer_codes::Kind::BuyerId)) {
        QAction *item = menu->addAction(buyer_codes::menuText(code, buyer_codes::Kind::BuyerId));
        item->setObjectName(QStringLiteral("buyerIdCode") + QString::number(code));
        // The focus moves to the value because a type says nothing without its number.
        connect(item, &QAction::triggered, this, [this, code] {
            setBuyerIdType(code);
            m_fields.value(QStringLiteral("buyerIdValue"))->setFocus();
        });
    }
    m_typeButton->setMenu(menu);
    FieldFrame *buyerId = textField("buyerIdValue", tk("buyerId"));
    buyerId->addTrailingButton(QStringLiteral("close"), [this] {
        // Read-only mode on a line edit stops typing but not a clear() from code, so this button
        // has to ask for itself. It asks at each click, while the field's own lock is set once in
        // the constructor.
        if (readOnlyBill())
            return;
        m_fields.value(QStringLiteral("buyerIdValue"))->clear();
        // The type goes together with the value, so no type is left behind without a number.
        setBuyerIdType(std::nullopt);
    })->setObjectName(QStringLiteral("buyerIdClear"));
    auto *companySearch = new QToolButton(this);
    companySearch->setObjectName(QStringLiteral("buyerIdCompanySearch"));
    companySearch->setIcon(kit::icon(QStringLiteral("search"), kit::primary(this)));
    companySearch->setToolTip(tk("companySearch"));
    companySearch->setAutoRaise(true);
    companySearch->setMinimumSize(kit::kMinTouch, kit::kMinTouch);
    connect(companySearch, &QToolButton::clicked, this, &ClientForm::openCompanySearch);
    form.row({m_typeButton, buyerId, companySearch}, 1);

    m_cir = new QCheckBox(tk("budgetClient"), this);
    m_cir->setObjectName(QStringLiteral("budgetClient"));
    m_cir->setMinimumHeight(kit::kMinTouch);
    form.add(m_cir);

    FieldFrame *mbr = textField("identificationNumber", tk("identificationNumber"));
    // Restrains typing only: setText() bypasses a validator, so values from a stored buyer or the
    // registry are not filtered here. That is one reason why save() checks the fields again.
    mbr->field()->setValidator(new DigitsOnlyValidator(mbr->field()));
    mbr->field()->setInputMethodHints(Qt::ImhDigitsOnly);
    clearable(mbr);
    clearable(textField("street", tk("street")));
    clearable(textField("city", tk("city")));
    FieldFrame *email = textField("email", tk("email"));
    email->field()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    clearable(email);
    FieldFrame *phone = textField("phone", tk("phone"));
    phone->field()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    clearable(phone);
    // A buyer from the server's register shows its external id; it is never typed here.
    FieldFrame *external = textField("externalId", tk("externalId"));
    external->field()->setEnabled(false);
    form.add(external);
    FieldFrame *discount = textField("clientDefaultDiscount", tk("clientDefaultDiscount"));
    discount->field()->setInputMethodHints(Qt::ImhDigitsOnly);
    attachInputFormatters(discount->field(), {std::make_shared<DecimalTextInputFormatter>(2)});
    clearable(discount);

    // Only a stored buyer can be deleted: one without uuid, or one about to be stored as
    // new (a company taken over with a fresh uuid), is only cancelled.
    const bool deletable = m_options.client && !m_options.isNewClient
                           && !m_options.client->uuid.value_or(QString()).isEmpty();
    // The second button has one of two jobs, fixed when the form is built: it deletes a stored
    // buyer or closes the form. Its object name and its text follow the same flag and must change
    // with it.
    m_buttons = form.actions([this] { confirmPressed(); },
                             [this, deletable] {
                                 if (deletable)
                                     async::startDetached(deleteClient(), QStringLiteral("buyer deletion"));
                                 else
                                     close();
                             },
                             QStringLiteral("clientConfirm"),
                             deletable ? QStringLiteral("clientDelete") : QStringLiteral("clientCancel"));
    m_buttons->cancelButton()->setText(deletable ? tk("delete") : tk("cancel"));

    // Has to come after all fields are registered, and before the external id's visibility is
    // decided from the text filled in here.
    showFields(client_form::fieldsOf(m_options.client));
    external->setVisible(!m_fields.value(QStringLiteral("externalId"))->text().isEmpty());
    const bool readOnly = readOnlyBill();
    m_typeButton->setEnabled(!readOnly);
    buyerId->field()->setReadOnly(readOnly);
}

// Without a state there is no bill to protect, and the buyer ID stays editable.
bool ClientForm::readOnlyBill() const
{
    return m_state && m_state->bill()->readOnly();
}

// Takes the texts as they stand, without trimming or checking. The type comes from m_buyerIdType,
// since the button shows only a formatted version of it.
client_form::Fields ClientForm::readFields() const
{
    client_form::Fields f;
    f.name = m_fields.value(QStringLiteral("clientName"))->text();
    f.buyerIdType = m_buyerIdType;
    f.buyerIdValue = m_fields.value(QStringLiteral("buyerIdValue"))->text();
    f.cir = m_cir->isChecked();
    f.identificationNumber = m_fields.value(QStringLiteral("identificationNumber"))->text();
    f.street = m_fields.value(QStringLiteral("street"))->text();
    f.city = m_fields.value(QStringLiteral("city"))->text();
    f.email = m_fields.value(QStringLiteral("email"))->text();
    f.phone = m_fields.value(QStringLiteral("phone"))->text();
    f.externalId = m_fields.value(QStringLiteral("externalId"))->text();
    f.discount = m_fields.value(QStringLiteral("clientDefaultDiscount"))->text();
    return f;
}

// The counterpart of readFields(). takeCompany() sends the whole form through both, so a new field
// must be added to both or its text is lost when a company is taken over.
void ClientForm::showFields(const client_form::Fields &f)
{
    m_fields.value(QStringLiteral("clientName"))->setText(f.name);
    m_fields.value(QStringLiteral("buyerIdValue"))->setText(f.buyerIdValue);
    m_cir->setChecked(f.cir);
    m_fields.value(QStringLiteral("identificationNumber"))->setText(f.identificationNumber);
    m_fields.value(QStringLiteral("street"))->setText(f.street);
    m_fields.value(QStringLiteral("city"))->setText(f.city);
    m_fields.value(QStringLiteral("email"))->setText(f.email);
    m_fields.value(QStringLiteral("phone"))->setText(f.phone);
    m_fields.value(QStringLiteral("externalId"))->setText(f.externalId);
    m_fields.value(QStringLiteral("clientDefaultDiscount"))->setText(f.discount);
    setBuyerIdType(f.buyerIdType);
}

// Keeps the member, the button and the frame's label in step, so the type should be changed only
// through here. A type of 10 shows "10:" on the button and "10" as the label; no type shows "-"
// and the translated caption.
void ClientForm::setBuyerIdType(std::optional<int> type)
{
    m_buyerIdType = type;
    m_typeButton->setText(type ? QString::number(*type) + u':' : QStringLiteral("-"));
    m_frames.value(QStringLiteral("buyerIdValue"))->setLabel(type ? QString::number(*type) : tk("buyerId"));
}

// The current entries go in along with the company, so takeOverCompany() decides from both what
// the form shows afterwards, including what was typed but not yet saved.
void ClientForm::takeCompany(const CompanySearch &company)
{
    showFields(client_form::takeOverCompany(readFields(), company));
}

void ClientForm::openCompanySearch()
{
    CompaniesSearch::Options options;
    const QPointer<ClientForm> self(this);
    // The search sheet is dismissed even when the form is gone; only the takeover needs the form.
    options.onSelected = [self](const CompanySearch &company, QWidget *context) {
        if (self)
            self->takeCompany(company);
        if (ModalLayer *layer = ModalLayer::enclosing(context))
            layer->dismiss();
    };
    CompaniesSearch::open(this, m_state, std::move(options));
}

void ClientForm::confirmPressed()
{
    // One save at a time: a second press while one runs would store the buyer twice.
    if (m_saving)
        return;
    // Stays set through the delay and the whole save. Only done() inside save() clears it, so an
    // exit that leaves the form open must go through done(), or the button stays disabled for
    // good.
    m_saving = true;
    m_buttons->confirmButton()->setEnabled(false);
    // The form is the timer's context: if it is destroyed during the delay, no save starts.
    QTimer::singleShot(kSaveDelayMs, this, [this] { async::startDetached(save(), QStringLiteral("buyer save")); });
}

QCoro::Task<> ClientForm::save()
{
    const QPointer<ClientForm> self(this);
    const auto done = [self](bool ok) {
        if (!self)
            return;
        self->m_saving = false;
        self->m_buttons->confirmButton()->setEnabled(true);
        Q_EMIT self->saveFinished(ok);
    };
    // Read once, before the first wait. Text typed while the look-up or the storing runs does not
    // reach this record.
    const client_form::Fields fields = readFields();
    const QList<std::pair<QString, QString>> failed = client_form::check(fields);
    // Translates the field names reported by check() into frame names; "discount", for example,
    // marks the frame "clientDefaultDiscount". A new name reported by check() needs an entry here,
    // or the lookup below gives a null frame.
    static const QHash<QString, QString> frameOf{{QStringLiteral("buyerId"), QStringLiteral("buyerIdValue")},
                                                 {QStringLiteral("identificationNumber"), QStringLiteral("identificationNumber")},
                                                 {QStringLiteral("email"), QStringLiteral("email")},
                                                 {QStringLiteral("discount"), QStringLiteral("clientDefaultDiscount")}};
    // Clears the marks of the previous attempt first, so that a corrected field does not keep its
    // old error.
    for (FieldFrame *frame : std::as_const(m_frames))
        frame->setErrorText(QString());
    for (const auto &[field, key] : failed)
        m_frames.value(frameOf.value(field))->setErrorText(l10n::tr(key));
    if (!failed.isEmpty()) {
        done(false);
        co_return;
    }
    // A missing name is told by a toast and tested only once the other checks have passed. A name
    // of blanks counts as missing.
    if (fields.name.trimmed().isEmpty()) {
        showToast(tk("clientRequiredFields"), {this});
        done(false);
        co_return;
    }

    // Which record: a stored buyer always its own uuid; a registry company's buyer (no
    // uuid) the one stored buyer of exactly its number, if there is one; else a new buyer.
    QList<Client> sameNumber;
    // Both dereferences of the client and its number below rely on needsLookUp() being true only
    // when they are present.
    if (client_form::needsLookUp(m_options.client, m_options.isNewClient)) {
        bool lookedUp = true;
        try {
            QCoro::Task<QList<Client>> lookUp = ClientLookup::getByClientNumber(*m_options.client->clientNumber);
            sameNumber = co_await std::move(lookUp);
        } catch (const std::exception &error) {
            // A failed look-up is kept apart from an empty result. Taking it for "no such buyer"
            // would go on to create a second record for a number that may already be stored.
            lookedUp = false;
            qWarning("Buyer look-up: %s", error.what());
        }
        if (!self)
            co_return;
        if (!lookedUp) {
            showToast(tk("clientLookUpError"), {this});
            done(false);
            co_return;
        }
    }
    const std::optional<QString> target = client_form::targetUuid(m_options.client, m_options.isNewClient, sameNumber);
    // A found uuid means that the existing record is overwritten; none means a new record under a
    // fresh uuid.
    const bool update = target.has_value();
    const Client record
        = client_form::record(fields, update ? target : QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Stays false when the request throws, so an exception and a refusal both end in the same
    // toast, with the form open and its entries kept.
    bool stored = false;
    try {
        QCoro::Task<bool> storing = PosMwUtils::addClient(record, update);
        stored = co_await std::move(storing);
    } catch (const std::exception &error) {
        qWarning("Buyer save: %s", error.what());
    }
    if (!self)
        co_return;
    if (!stored) {
        showToast(tk("clientAddError"), {this});
        done(false);
        co_return;
    }
    if (m_state)
        m_state->updateClients();
    // The form's own sheet closes first, so an opener that closes its topmost sheet on the
    // answer (the e-mail dialog) closes its picker and not this form.
    const auto onSaved = m_options.onSaved;
    // Emits saveFinished while the form is still there. The callback and the record are locals, so
    // calling the opener after close() needs nothing from the form.
    done(true);
    close();
    if (onSaved)
        onSaved(record);
}

QCoro::Task<> ClientForm::deleteClient()
{
    const QPointer<ClientForm> self(this);
    // Reached only through the delete button, which exists only for a client with a uuid, so the
    // client can be dereferenced. The uuid is copied before the first wait.
    const QString uuid = m_options.client->uuid.value_or(QString());
    YesNoDialog::Options ask;
    ask.text = tk("clientDelete");
    auto *question = new YesNoDialog(std::move(ask));
    question->setObjectName(QStringLiteral("clientDeleteQuestion"));
    QCoro::Task<int> asking = kit::openDialog(this, question);
    const int answer = co_await std::move(asking);
    if (!self || answer != QDialog::Accepted)
        co_return;
    // Both buttons are blocked, so neither a save nor a second deletion can start while this one
    // runs.
    m_buttons->setEnabled(false);
    bool deleted = false;
    try {
        // Its scope ends with the try block, so the overlay object is gone before the outcome is
        // handled, also after an exception.
        LoadingOverlay overlay = LoadingOverlay::of(this);
        QCoro::Task<bool> deleting = overlay.during(PosMwUtils::deleteClient(uuid));
        deleted = co_await std::move(deleting);
    } catch (const std::exception &error) {
        qWarning("Buyer deletion: %s", error.what());
    }
    if (!self)
        co_return;
    // Unlocked before the outcome is reported, because after a failure the form stays in use.
    m_buttons->setEnabled(true);
    Q_EMIT deleteFinished(deleted);
    if (!deleted) {
        // The buyer is still stored: the form stays, so nothing looks deleted that is not.
        showToast(tk("clientDeleteError"), {this});
        co_return;
    }
    if (m_state)
        m_state->updateClients();
    close();
}

// Picks between dismissing a sheet and popping the pane. With onSaved set, an enclosing sheet is
// always the one to go, even if the form sits in a pane inside it. Without it, the sheet is
// dismissed only when the form is not in a pane; otherwise, or when there is no sheet at all, the
// route is popped.
void ClientForm::close()
{
    if (m_options.onSaved) {
        if (ModalLayer *layer = ModalLayer::enclosing(this)) {
            layer->dismiss();
            return;
        }
    }
    if (ModalLayer *layer = ModalLayer::enclosing(this); layer && !AdaptiveLayoutRoute::isInsidePane(this)) {
        layer->dismiss();
        return;
    }
    AdaptiveLayoutRoute::pop(this);
}
