// Composes one category of the tree: a new top-level one, a new sub-category of a given
// parent, or a stored one (which it can also delete). Storing is the caller's onSave; the
// form does not close by itself after composing.
#pragma once

#include "core/models/category.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ActionButtons;
class DataService;
class FieldFrame;
class QLabel;
class QLineEdit;
class TileColorPicker;

class CategoryForm : public QWidget
{
    Q_OBJECT
public:
    using OnSave = std::function<void(CategoryForm *form, const Category &category)>;

    // Children by name: "categoryParent", "categoryName", "categoryPosition",
    // "categoryExternalId" (their line edits), "categoryColors", "categoryConfirm",
    // "categorySecond" (cancel, or delete for a stored category), "categoryLoadFailed".
    CategoryForm(std::optional<Category> category, OnSave onSave, DataService *state = nullptr,
                 QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    // While the caller stores, confirm is off so a second press sends nothing more.
    void setStoring(bool storing);
    bool isStoring() const { return m_storing; }

Q_SIGNALS:
    // The categories came (or could not be read); the fields show what they will.
    void loaded();
    // A deletion ended, done or refused.
    void deleteFinished(bool deleted);

private:
    bool isStored() const { return m_category && m_category->uuid && !m_category->uuid->isEmpty(); }
    QCoro::Task<> load();
    void save();
    void second();
    QCoro::Task<> deleteCategory();
    void updateParentField();
    void updateConfirm();

    std::optional<Category> m_category;
    OnSave m_onSave;
    DataService *m_state;
    QLineEdit *m_parent;
    FieldFrame *m_parentFrame;
    QLineEdit *m_name;
    QLineEdit *m_position;
    QLineEdit *m_externalId;
    FieldFrame *m_externalFrame;
    QLabel *m_loadFailed;
    TileColorPicker *m_colors;
    ActionButtons *m_buttons;
    std::optional<QRgb> m_color;
    CategoryMap m_paths;
    QString m_parentUuid;
    bool m_loaded = false;
    bool m_loadOk = false;
    bool m_storing = false;
    bool m_deleting = false;
};
