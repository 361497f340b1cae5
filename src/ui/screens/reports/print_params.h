// The parameters of a report before it runs: a date range and, by kind, an article or a
// category filter, or the transactions report's e-mail address and invoice types. The form
// hands its values to its opener and stays open.
#pragma once

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/rules/report_rules.h"

#include <QWidget>

#include <functional>
#include <optional>

class DataService;
class FieldFrame;
class QCheckBox;
class QLineEdit;

class PrintParams : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        std::function<void(report_rules::ReportParams)> onSubmit;
        bool isTransactions = false;
        bool isArticles = false;
        bool isCategories = false;
    };

    // Parts: "paramsDates" (the date field), "paramsFilter" (article or category, with its
    // frame "paramsFilterFrame"), "paramsByArticleName", "paramsEmail" in "paramsEmailFrame",
    // "paramsType_<name>", "paramsConfirm", "paramsSendToEmail", "paramsSaveToFile".
    PrintParams(DataService *state, Options options, QWidget *parent = nullptr);

    // What a picker chose.
    void selectArticle(const Article &article);
    void selectCategory(const Category &category);
    void clearFilter();
    void submit(bool saveToFile);

private:
    QString allText() const;
    void refreshByArticleName();

    DataService *m_state;
    Options m_options;
    QLineEdit *m_dates;
    QLineEdit *m_filter = nullptr;
    QCheckBox *m_byArticleName = nullptr;
    QLineEdit *m_email = nullptr;
    FieldFrame *m_emailFrame = nullptr;
    QList<QPair<QString, bool>> m_invoiceTypes;
    std::optional<Article> m_article;
    std::optional<Category> m_category;
};
