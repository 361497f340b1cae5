/*
 * Edits one category and hands the composed result to the caller's callback, while deletion is
 * carried out here. The constructor builds the fields with confirm off and starts load(), which
 * reads all categories to find the parent's path and a position and then fills the fields. save()
 * works only after a good load and leaves the form open; the caller brackets its own storing with
 * setStoring(). The second button deletes a stored category but empties the form of a new one.
 */
#include "ui/widgets/articles/category_form.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/platform/async_utils.h"
#include "core/rules/category_rules.h"
#include "core/services/data_service.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/screens/tiles/tile_color_picker.h"
#include "ui/utils/tile_colors.h"
#include "ui/widgets/articles/form_fields.h"
#include "ui/widgets/articles/secondary_page.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/digits_only_validator.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QLineEdit>

#include <exception>

using form_fields::addedField;
using form_fields::lineEdit;

CategoryForm::CategoryForm(std::optional<Category> category, OnSave onSave, DataService *state, QWidget *parent)
    : QWidget(parent), m_category(std::move(category)), m_onSave(std::move(onSave)), m_state(state)
{
    setObjectName(QStringLiteral("categoryForm"));
    // The default tile colour is for a form opened without any category; a sub-category draft goes
    // by its own colorValue() like a stored one.
    m_color = m_category ? m_category->colorValue() : std::optional<QRgb>(tileColor(std::nullopt));

    FormBuilder form(this);
    m_loadFailed = new QLabel(l10n::tr(QStringLiteral("categoryLoadFailed")));
    m_loadFailed->setObjectName(QStringLiteral("categoryLoadFailed"));
    m_loadFailed->setWordWrap(true);
    m_loadFailed->hide();
    form.add(m_loadFailed);

    m_parent = lineEdit(QStringLiteral("categoryParent"));
    m_parent->setEnabled(false);
    m_parentFrame = addedField(form, m_parent, l10n::tr(QStringLiteral("parentCategory")), QStringLiteral("account_tree"));
    m_parentFrame->addTrailingButton(QStringLiteral("close"), [this] {
        m_parent->clear();
        updateParentField();
    });
    // Stays hidden until load() has a parent path to show.
    m_parentFrame->hide();

    m_name = lineEdit(QStringLiteral("categoryName"));
    addedField(form, m_name, l10n::tr(QStringLiteral("categoryName")), QStringLiteral("account_tree"))
        ->addTrailingButton(QStringLiteral("close"), [this] { m_name->clear(); });

    m_position = lineEdit(QStringLiteral("categoryPosition"));
    m_position->setValidator(new DigitsOnlyValidator(m_position));
    m_position->setInputMethodHints(Qt::ImhDigitsOnly);
    addedField(form, m_position, l10n::tr(QStringLiteral("position")), QStringLiteral("list"))
        ->addTrailingButton(QStringLiteral("close"), [this] { m_position->clear(); });

    m_externalId = lineEdit(QStringLiteral("categoryExternalId"));
    // For reading only: save() does not read this field.
    m_externalId->setEnabled(false);
    m_externalFrame = addedField(form, m_externalId, l10n::tr(QStringLiteral("externalId")), QStringLiteral("code"));
    m_externalFrame->hide();

    form.add(new QLabel(l10n::tr(QStringLiteral("groupSelectColor"))));
    m_colors = new TileColorPicker;
    m_colors->setObjectName(QStringLiteral("categoryColors"));
    m_colors->setPicked(m_color);
    form.add(m_colors);
    connect(m_colors, &TileColorPicker::colorPicked, this, [this](QRgb color) {
        // The form holds the colour and tells the picker back what to mark, so the mark and the
        // value that save() sends stay the same.
        m_color = color;
        m_colors->setPicked(color);
    });

    m_buttons = form.actions([this] { save(); }, [this] { second(); }, QStringLiteral("categoryConfirm"),
                             QStringLiteral("categorySecond"));
    // Decided by the uuid, not by whether a category was given: a sub-category draft carries only
    // its parent and keeps the cancel text.
    if (isStored())
        m_buttons->cancelButton()->setText(l10n::tr(QStringLiteral("delete")));
    updateConfirm();
    // Comes last because load() writes to the fields and buttons made above.
    async::startDetached(load(), QStringLiteral("category form: load"));
}

QCoro::Task<> CategoryForm::load()
{
    const QPointer<CategoryForm> self(this);
    QList<Category> categories;
    bool ok = true;
    try {
        categories = co_await PosMwUtils::getCategories();
    } catch (const std::exception &) {
        ok = false;
    }
    if (!self)
        co_return;
    // m_loaded says that the attempt has ended, m_loadOk that it succeeded; confirm needs both.
    m_loaded = true;
    m_loadOk = ok;
    if (!ok) {
        // Nothing to show for a stored category: a save would send an empty name over it.
        m_loadFailed->show();
        updateConfirm();
        Q_EMIT loaded();
        co_return;
    }
    m_paths = Category::getMapWithPath(categories);
    // A category with position 3 shows 3. One without a position, such as a sub-category draft,
    // gets the next position for its parent, and a form without a category gets the one for the
    // top level.
    if (m_category && m_category->position)
        m_position->setText(QString::number(*m_category->position));
    else
        m_position->setText(QString::number(
            Category::getNextPosition(categories, m_category ? m_category->parentUuid : std::nullopt)));
    if (isStored()) {
        m_name->setText(m_category->categoryName.value_or(QString()));
        m_externalId->setText(m_category->externalId.value_or(QString()));
    } else {
        m_name->clear();
        m_externalId->clear();
    }
    m_parentUuid = m_category ? m_category->parentUuid.value_or(QString()) : QString();
    // A top-level category has an empty m_parentUuid, which is tested apart so that no path is
    // shown whatever the look-up returns for it.
    const Category *parent = m_paths.find(m_parentUuid);
    m_parent->setText(parent && !m_parentUuid.isEmpty() ? parent->path.value_or(QString()) : QString());
    m_externalFrame->setVisible(!m_externalId->text().isEmpty());
    updateParentField();
    updateConfirm();
    // Emitted last, so a listener finds the fields filled and the confirm button in its final
    // state.
    Q_EMIT loaded();
}

void CategoryForm::updateParentField()
{
    // Has to be called after each change of the parent's text, since nothing watches that field.
    m_parentFrame->setVisible(m_paths.size() > 0 && !m_parent->text().isEmpty());
}

void CategoryForm::updateConfirm()
{
    // The one place that switches confirm, called whenever one of the three flags changes. load()
    // runs once, from the constructor, so after a failed load the button stays off for the life of
    // the form.
    m_buttons->confirmButton()->setEnabled(m_loaded && m_loadOk && !m_storing);
}

void CategoryForm::setStoring(bool storing)
{
    m_storing = storing;
    updateConfirm();
}

void CategoryForm::save()
{
    // Repeats the conditions of the confirm button, so a call by another way cannot send fields
    // that were not loaded, and adds that there must be a callback.
    if (!m_loaded || !m_loadOk || m_storing || !m_onSave)
        return;
    const Category composed = category_rules::compose(m_category, m_name->text(), m_color,
                                                      category_rules::positionValue(m_position->text()),
                                                      m_parentUuid);
    m_onSave(this, composed);
}

void CategoryForm::second()
{
    if (isStored()) {
        async::startDetached(deleteCategory(), QStringLiteral("category form: delete"));
        return;
    }
    m_name->clear();
    // No colour at all, not the default one that a new form starts with.
    m_color.reset();
    m_colors->setPicked(std::nullopt);
    // Dropping the uuid together with the text turns a sub-category draft into a top-level
    // category.
    m_parentUuid.clear();
    m_parent->clear();
    updateParentField();
}

QCoro::Task<> CategoryForm::deleteCategory()
{
    if (m_deleting)
        co_return;
    const QPointer<CategoryForm> self(this);
    YesNoDialog::Options options;
    options.text = l10n::tr(QStringLiteral("categoryDelete"));
    auto *dialog = new YesNoDialog(std::move(options));
    const int answer = co_await kit::openDialog(this, dialog);
    // The form may be gone after the dialog, so that is tested first; any result but Accepted
    // counts as a no.
    if (!self || answer != QDialog::Accepted)
        co_return;
    m_deleting = true;
    bool deleted = false;
    QString failure;
    try {
        // second() comes here only for a stored category, so the uuid is present and not empty.
        deleted = co_await PosMwUtils::deleteCategory(m_category->uuid.value_or(QString()));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_deleting = false;
    // A refusal and an exception both end here; the exception's text, if there is one, is added as
    // details to the same message.
    if (!deleted) {
        // The middleware keeps a category that still has sub-categories or articles.
        AlertOptions alert;
        alert.context = this;
        alert.title = l10n::tr(QStringLiteral("error"));
        if (!failure.isEmpty())
            alert.details = failure;
        // Emitted before the alert is awaited, so listeners do not wait for the user to close it.
        Q_EMIT deleteFinished(false);
        co_await showAlertDialog(l10n::tr(QStringLiteral("categoryDeleteRefused")), std::move(alert));
        co_return;
    }
    if (m_state)
        m_state->updateClients();
    // Signalled while the form is still open; closing comes last.
    Q_EMIT deleteFinished(true);
    secondary_page::close(this);
}
