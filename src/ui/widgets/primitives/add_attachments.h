// The PDF documents attached to an e-invoice: a button that adds one from a file and a row
// with a remove button per document. Starts from the attachments of the e-invoice being
// prepared and reports the whole list (Base64 texts) after every change.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/platform/file_picking.h"

#include <qcoro/qcorotask.h>

class KitButton;
class QVBoxLayout;

namespace attachments {

inline constexpr int kMaxCount = 3;
inline constexpr int kSizeLimitMb = 25;
inline constexpr qint64 kSizeLimitBytes = qint64(kSizeLimitMb) * 1'000'000;

enum class FileCheck { Accepted, TooLarge, NotPdf, Unreadable };

// Whether a picked file may be an attachment (files::pickFile refuses a huge file before
// reading it).
FileCheck checkPdf(const files::PickedFile &picked);

} // namespace attachments

class AddAttachments : public QWidget
{
    Q_OBJECT
public:
    // Children by name: "addAttachment" (the button), "attachmentRow" (each row) with its
    // "attachmentLabel" and "attachmentRemove"; files come through files::pickFile.
    explicit AddAttachments(QWidget *parent = nullptr);

    QStringList attachments() const { return m_attachments; }

    // Asks for one PDF file and appends it; a file picked after the control was closed is
    // dropped.
    QCoro::Task<> addDocument();

Q_SIGNALS:
    void changed(const QStringList &attachments);

private:
    void rebuildRows();
    void removeAt(int index);

    QStringList m_attachments;
    KitButton *m_add;
    QVBoxLayout *m_rows;
};
