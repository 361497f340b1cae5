// A list of articles as the middleware sends it.
#include "fuzz_support.h"

#include "core/models/article.h"

ESIR_FUZZ_READER({
    const QList<Article> articles = rec::listFromText<Article>(text);
    for (const Article &a : articles)
        (void)rec::dump(a.toJson());
})
