// What an opener hands to a document viewer besides the document: its title, the menu of
// actions it carries out itself, the optional attachment menu, the sent-e-mails section
// and an extra control for the title bar.
#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

struct DocumentViewOptions
{
    QString title;
    // Key → label, in menu order; empty: no menu.
    QList<QPair<QString, QString>> options;
    // Called with the chosen key and the viewer page.
    std::function<void(const QString &key, QWidget *page)> onOptionSelected;
    // Attachment ids in list order (none: no attachment menu); an attachment without id is
    // listed as "document".
    std::optional<QList<std::optional<QString>>> attachments;
    std::function<void(int index)> onAttachmentSelected;
    // Shown above the document; the viewer takes it.
    QPointer<QWidget> sentEmailsSection;
    // Shown in the title bar before the menu; the viewer takes it.
    QPointer<QWidget> action;
};
