// The catalogue forms' fields: a named line edit, and a field in its frame placed at the end
// of the form.
#pragma once

#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/form_builder.h"

#include <QLineEdit>

namespace form_fields {

inline QLineEdit *lineEdit(const QString &name, int maxLength = 0)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

inline FieldFrame *addedField(FormBuilder &form, QLineEdit *edit, const QString &caption, const QString &icon)
{
    FieldFrame *frame = form.field(edit, caption, icon);
    form.add(frame);
    return frame;
}

} // namespace form_fields
