/*
 * Turns key objects into reads and writes: in pref, switches, fiscal code lists and JSON texts on
 * top of Preferences; in mw_settings, lookups in the middleware's settings map and partial changes
 * to it. The key objects hold no values, so a read reflects the store or map passed in. partial()
 * builds the body of a change and patched() merges such a body into a copy of the map.
 * allowedPaymentTypes joins both halves, asking the device's list before the middleware's.
 */
#include "core/prefs/preference_keys.h"

namespace pref {

namespace {

// Stored JSON text comes from a file anyone can edit: bounded before it is parsed.
constexpr qsizetype kMaxJsonTextSize = 1 << 20;
// 32 open brackets at once pass; the 33rd is refused.
constexpr int kMaxJsonDepth = 32;

// Counts open brackets in one pass without recursion. Brackets inside strings do not count, so the
// text "[[[" adds no depth. Whether brackets match is left to the parser.
bool withinDepth(const QString &text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const QChar c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            if (++depth > kMaxJsonDepth)
                return false;
        } else if (c == u'}' || c == u']') {
            --depth;
        }
    }
    return true;
}

} // namespace

bool Switch::isOn(const Preferences &prefs) const
{
    const std::optional<QString> stored = prefs.getString(name());
    // Absent and unknown texts both fall to the switch's default: with "yes" stored, an Absent::On
    // switch reads as on and an Absent::Off switch as off.
    if (m_absent == Absent::On)
        return stored != disabledText();
    return stored == enabledText();
}

bool Switch::isEnabled(const Preferences &prefs) const
{
    // Ignores m_absent: for an Absent::On switch with nothing stored this is false while isOn() is
    // true.
    return prefs.getString(name()) == enabledText();
}

bool Switch::isStored(const Preferences &prefs) const
{
    return prefs.getString(name()).has_value();
}

bool Switch::set(Preferences &prefs, bool on) const
{
    // Removal only means off for an Absent::Off switch; combined with Absent::On, the switch would
    // read as on again.
    if (!on && m_whenOff == WhenOff::Remove)
        return prefs.remove(name());
    return prefs.setString(name(), on ? enabledText() : disabledText());
}

// nullopt means that no list is stored. A stored list without a usable entry gives an empty list
// instead, and callers treat the two differently. Where 1 is a code of E, the entries " 1", "x"
// and "1" give that one member once.
template<typename E>
std::optional<QList<E>> CodeList<E>::members(const Preferences &prefs) const
{
    const std::optional<QStringList> stored = get(prefs);
    if (!stored)
        return std::nullopt;
    QList<E> out;
    for (const QString &entry : *stored) {
        bool ok = false;
        const int code = entry.trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (const std::optional<E> member = fromFiscalCode<E>(code); member && !out.contains(*member))
            out.append(*member);
    }
    return out;
}

template<typename E>
QList<E> CodeList<E>::membersOrAll(const Preferences &prefs) const
{
    // A stored empty list stays empty and does not widen to every member.
    if (std::optional<QList<E>> stored = members(prefs))
        return *stored;
    QList<E> all;
    // Relies on the members of E being numbered from 0 to enumCount<E>() - 1 without gaps.
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        all.append(E(i));
    return all;
}

template<typename E>
bool CodeList<E>::setMembers(Preferences &prefs, const QList<E> &members) const
{
    QStringList codes;
    for (E member : members)
        codes.append(QString::number(getInt(member)));
    return set(prefs, codes);
}

// The member functions are defined in this source file, so a CodeList of another enum needs its
// own line here, or its users fail to link.
template class CodeList<InvoiceType>;
template class CodeList<TransactionType>;
template class CodeList<PaymentType>;

std::optional<Json> JsonText::object(const Preferences &prefs) const
{
    // Size and depth are checked before parsing. The size counts UTF-16 units, at most 1 << 20 =
    // 1048576, so the UTF-8 bytes given to the parser can be more.
    const std::optional<QString> text = get(prefs);
    if (!text || text->size() > kMaxJsonTextSize || !withinDepth(*text))
        return std::nullopt;
    try {
        Json json = rec::parse(text->toUtf8());
        if (json.is_object())
            return json;
    } catch (const JsonReadError &) {
    }
    return std::nullopt;
}

bool JsonText::setObject(Preferences &prefs, const Json &object) const
{
    return set(prefs, rec::dumpText(object));
}

// Built on the first call and kept for the rest of the run. Nothing ties it to the declarations,
// so a new Switch has to be added here by hand.
const QList<Switch> &switches()
{
    static const QList<Switch> all{
        kAutoPrintOrderAfterFiscal, kDisableQuantityDecimals, kDiscountOnItemAllowed,
        kGroupArticlesOnInvoice, kInventoryCheck, kIpsQrEnabled, kLettersOnKeyboard,
        kLongPressPrint, kMaxSizeKeyboard, kOpenAccounts, kOpenDrawer, kPaymentTypeShortcuts,
        kPersistPaymentTypes, kPinOnlyLogin, kPostPrintLogout, kPrefAutologinEnabled,
        kPrefPrintEnabled, kPrefPtEnabled, kPrefScaleEnabled, kRefundCopyPaymentType,
        kReverseReceiptItems, kShowArticleErrorDialog, kShowExternalAppLauncher,
        kShowQuantityOnArticleCard, kVatChangeOnInvoiceAllowed,
    };
    return all;
}

qint64 homeTabIndex(const Preferences &prefs, int screenWidth)
{
    // A stored tab wins at any width. Without one, a width of 635 gives 1 and 634 gives 0.
    return kHomeTabIndex.get(prefs).value_or(screenWidth >= kHomeTilesMinWidth ? 1 : 0);
}

qint64 eInvoiceValDaysInForm(const Preferences &prefs)
{
    return kEInvoiceValDaysNr.get(prefs).value_or(0);
}

qint64 eInvoiceValDaysInDialog(const Preferences &prefs)
{
    return kEInvoiceValDaysNr.get(prefs).value_or(1);
}

QList<PaymentType> allowedPaymentTypes(const Preferences &prefs, const std::optional<Json> &settings)
{
    // A stored list decides even when it comes out empty; the middleware is then not asked.
    if (std::optional<QList<PaymentType>> stored = kAllowedPaymentTypes.members(prefs))
        return *stored;
    QList<PaymentType> out;
    // TextList gives numbers and texts alike as text, so 1 and "1" name the same type and the
    // second is dropped. An entry such as "1.5" fails toInt and is skipped.
    if (const std::optional<QStringList> codes = mw_settings::kAllowedPaymentTypes.get(settings)) {
        for (const QString &entry : *codes) {
            bool ok = false;
            const int code = entry.toInt(&ok);
            if (const auto member = ok ? fromFiscalCode<PaymentType>(code) : std::nullopt;
                member && !out.contains(*member))
                out.append(*member);
        }
        return out;
    }
    return allPaymentTypes();
}

} // namespace pref

namespace mw_settings {

// Treat the result as a pointer into settings: it must not be used once that map is changed or
// destroyed.
const Json *Key::find(const std::optional<Json> &settings) const
{
    if (!settings || !settings->is_object())
        return nullptr;
    return rec::find(*settings, m_name);
}

Json Key::partial(Json value) const
{
    Json map = Json::object();
    map[m_name] = std::move(value);
    return map;
}

bool Flag::isOn(const std::optional<Json> &settings) const
{
    const Json *value = find(settings);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QString> Text::get(const std::optional<Json> &settings) const
{
    const Json *value = find(settings);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

bool Text::isNonEmpty(const std::optional<Json> &settings) const
{
    const std::optional<QString> text = get(settings);
    return text && !text->isEmpty();
}

std::optional<qint64> Integer::get(const std::optional<Json> &settings) const
{
    const Json *value = find(settings);
    // True for signed and unsigned numbers, but not for a real such as 3.0, which reads as absent.
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return value->get<qint64>();
}

std::optional<QStringList> TextList::get(const std::optional<Json> &settings) const
{
    const Json *list = find(settings);
    if (!list || !list->is_array())
        return std::nullopt;
    QStringList out;
    // Integers are tested before numbers in general because is_number() covers them too. As a
    // double, 1234567 would become "1.23457e+06" and no longer be a decimal code.
    for (const Json &entry : *list) {
        if (entry.is_string())
            out.append(QString::fromStdString(entry.get<std::string>()));
        else if (entry.is_number_integer())
            out.append(QString::number(entry.get<qint64>()));
        else if (entry.is_number())
            out.append(QString::number(entry.get<double>()));
    }
    return out;
}

const Json *SubKey::find(const std::optional<Json> &settings) const
{
    if (!settings || !settings->is_object())
        return nullptr;
    const Json *parent = rec::find(*settings, m_parent);
    // A parent that is missing or no object reads the same as a missing key.
    if (!parent || !parent->is_object())
        return nullptr;
    return rec::find(*parent, m_name);
}

std::optional<QString> SubKey::text(const std::optional<Json> &settings) const
{
    const Json *value = find(settings);
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

Json SubKey::partial(Json value) const
{
    Json map = Json::object();
    map[m_parent] = Json::object();
    map[m_parent][m_name] = std::move(value);
    return map;
}

// With {"lpfr": {"a": 1, "b": 2}} and the partial {"lpfr": {"b": 3}} the result is {"lpfr": {"a":
// 1, "b": 3}}. Under a key that is not nested, the new value replaces the old one whole.
Json patched(const std::optional<Json> &settings, const Json &partial)
{
    Json out = settings && settings->is_object() ? *settings : Json::object();
    if (!partial.is_object())
        return out;
    for (auto it = partial.begin(); it != partial.end(); ++it) {
        // operator[] inserts null for a key the copy lacks; that is no object, so the new value is
        // then taken whole.
        Json &current = out[it.key()];
        const bool nested = it.key() == kPrinterSettings.name() || it.key() == kLpfr.name();
        if (nested && current.is_object() && it.value().is_object()) {
            // Merging stops at this level: a printer slot named in the partial replaces the whole
            // old slot.
            for (auto sub = it.value().begin(); sub != it.value().end(); ++sub)
                current[sub.key()] = sub.value();
        } else {
            // A null is stored as null and does not erase the key; Key::find reads both as absent.
            current = it.value();
        }
    }
    return out;
}

} // namespace mw_settings
