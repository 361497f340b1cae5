// Names of enumeration members: the form in which every enumeration travels in JSON.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

// Specialise for each enumeration: its name and its member names, indexed by the member's
// underlying value.
template<typename E>
struct EnumInfo;

template<typename E>
concept NamedEnum = requires {
    EnumInfo<E>::name;
    EnumInfo<E>::members;
};

// The member's text form: the enumeration's name, a dot and the member name.
template<NamedEnum E>
QString enumText(E value)
{
    const auto index = std::size_t(value);
    const auto &members = EnumInfo<E>::members;
    const std::string_view member = index < members.size() ? members[index] : "";
    return QString::fromLatin1(EnumInfo<E>::name.data(), qsizetype(EnumInfo<E>::name.size()))
        + u'.' + QString::fromLatin1(member.data(), qsizetype(member.size()));
}

// What follows the first "." of the text form: the member name.
template<NamedEnum E>
QString toShortString(E value)
{
    const QString text = enumText(value);
    return text.mid(text.indexOf(u'.') + 1);
}

// The member whose name equals the given text, or nothing.
template<NamedEnum E>
std::optional<E> enumFromName(QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const auto &members = EnumInfo<E>::members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto member = QLatin1StringView(members[i].data(), qsizetype(members[i].size()));
        if (name.compare(member, cs) == 0)
            return E(i);
    }
    return std::nullopt;
}

template<NamedEnum E>
constexpr std::size_t enumCount()
{
    return EnumInfo<E>::members.size();
}
