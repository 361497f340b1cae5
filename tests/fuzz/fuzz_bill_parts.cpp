// The catalogue's and the bill's parts as the middleware sends them: categories, clients,
// tile shortcuts, table positions, work-order answers, payments, promotions, the IPS data
// of a bill and advance payments.
#include "fuzz_support.h"

#include "core/models/category.h"
#include "core/models/client.h"
#include "core/models/internal/order_request.h"
#include "core/models/internal/position.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/item.h"
#include "core/models/shortcut.h"

namespace {

const fuzz::Reader kReaders[] = {
    fuzz::readRecord<Category>, // A
    fuzz::readRecord<Client>, // B
    fuzz::readRecord<Shortcut>, // C
    fuzz::readRecord<Position>, // D
    fuzz::readRecord<OrderResponse>, // E
    fuzz::readRecord<Payment>, // F
    fuzz::readRecord<ArticlePromotion>, // G
    fuzz::readRecord<ItemPromotion>, // H
    fuzz::readRecord<NbsIpsQrCodeData>, // I
    fuzz::readRecord<AdvancePayment>, // J
    fuzz::readRecord<Item>, // K
};

} // namespace

ESIR_FUZZ_SELECTOR(kReaders)
