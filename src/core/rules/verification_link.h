// The receipt verification link (printed as the receipt's QR code, kept in its fiscal
// result): only a link to the tax authority's verification site may be opened or sent.
#pragma once

#include <QString>

namespace verification_link {

// The verification site's host when the configuration names none.
inline constexpr char kDefaultHost[] = "suf.purs.gov.rs";

// An https link without user info whose host is the verification host or a subdomain of
// it, read by QUrl (hosts compared in lower case). "notsuf.purs.gov.rs",
// "suf.purs.gov.rs.evil.example" and a link elsewhere carrying the real one as a parameter
// are refused.
bool isAccepted(const QString &text, const QString &host);

} // namespace verification_link
