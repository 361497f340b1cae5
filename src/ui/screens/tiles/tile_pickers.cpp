// The article picker of the tile sheets.
#include "ui/screens/tiles/tile_pickers.h"

#include "core/localization/localization.h"
#include "core/models/api_request/search_request.h"
#include "core/text/number_texts.h"
#include "core/platform/async_utils.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "ui/utils/kit_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

// Lets the user find an article by typing and reports the one clicked. Each change of the text
// restarts a short timer, and when it runs out a search coroutine asks the middleware and fills
// the list from the answer. The articles are kept beside the list in the same order, so a clicked
// row leads straight to its article. Searches may overlap; a generation counter lets only the
// latest one touch the list.
ArticlePicker::ArticlePicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("articlePicker"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("articlePickerSearch"));
    m_search->setPlaceholderText(l10n::tr(QStringLiteral("search")));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("articlePickerList"));
    m_list->setUniformItemSizes(true);
    kit::enableKineticScroll(m_list);
    layout->addWidget(m_list, 1);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(300);
    connect(m_search, &QLineEdit::textChanged, &m_debounce, qOverload<>(&QTimer::start));
    connect(&m_debounce, &QTimer::timeout, this,
            [this] { async::startDetached(search(m_search->text()), QStringLiteral("article picker")); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_articles.size())
            emit selected(m_articles.at(row));
    });
}

QCoro::Task<> ArticlePicker::search(QString text)
{
    // The picker may be destroyed while the request is awaited, so members are touched afterwards
    // only if it still exists.
    const QPointer<ArticlePicker> self(this);
    // If search 1 answers after search 2 has started, its number 1 no longer equals the counter's
    // 2 and its result is dropped.
    const int generation = ++m_generation;
    SearchRequest request;
    request.limit = 150;
    Filter filter;
    filter.type = QString::fromLatin1(Filter::kOr);
    const QString typed = text.trimmed();
    // Blank text sends no filter, so the request is bound by the limit alone. Otherwise the name
    // or the exact gtin has to match.
    if (!typed.isEmpty()) {
        filter.conditions.append(Condition::like(QStringLiteral("name"), typed));
        filter.conditions.append(Condition::equals(QStringLiteral("gtin"), typed));
        request.filter = filter;
    }
    QList<Article> articles;
    try {
        articles = co_await PosMwUtils::searchArticles(request);
    } catch (const std::exception &) {
        // Shown as an empty list.
    }
    // A later search that finished first wins.
    if (!self || generation != m_generation)
        co_return;
    // Replaced together with the rows and without a suspension in between, so row numbers and
    // articles stay in step.
    m_articles = articles;
    m_list->clear();
    for (const Article &article : std::as_const(m_articles)) {
        auto *item = new QListWidgetItem(article.name + QStringLiteral("  ·  ") + getDoubleInPriceFormat(article.price));
        item->setSizeHint(QSize(0, 48));
        m_list->addItem(item);
    }
    // Also sent after a failed request, with the list left empty.
    emit loaded();
}

