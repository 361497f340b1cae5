// The keys' one stored form and absent meaning, read and written through the stores the
// program uses.
#include "core/prefs/file_preferences.h"
#include "core/prefs/preference_keys.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A store whose disk is full: nothing is kept.
class RefusingPreferences : public MemoryPreferences
{
public:
    // Removal has to fail as well, because some switches are turned off by deleting their key and
    // never reach setValue.
    bool remove(const QString &) override { return false; }

protected:
    // One override is enough for the texts, numbers, truth values and lists that
    // aWriteTheStoreRefusesIsReported writes, as it expects each of them to be refused.
    bool setValue(const QString &, const QVariant &) override { return false; }
};

} // namespace

// Lets a list of payment types be a column of the data tables below, which keep their cells as
// QVariant values.
Q_DECLARE_METATYPE(QList<PaymentType>)

class TstPreferenceKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aFreshStoreReadsEverySwitchOffButFour()
    {
        // The switches of the key table; these four are on for their readers when absent.
        const QSet<QString> absentOn{"paymentTypeShortcuts", "showExternalAppLauncher", "longPressPrint",
                                     "vatChangeOnInvoiceAllowed"};
        // The full set is spelled out on purpose: a switch added, renamed or dropped in the key
        // table fails this test until the list is changed with it.
        const QSet<QString> expected{
            "autoPrintOrderAfterFiscal", "disableQuantityDecimals", "discountOnItemAllowed",
            "groupArticlesOnInvoice", "inventoryCheck", "ipsQrEnabled", "lettersOnKeyboard",
            "longPressPrint", "maxSizeKeyboard", "openAccounts", "openDrawer", "paymentTypeShortcuts",
            "persistPaymentTypes", "pinOnlyLogin", "postPrintLogout", "prefAutologinEnabled",
            "prefPrintEnabled", "prefPtEnabled", "prefScaleEnabled", "refundCopyPaymentType",
            "reverseReceiptItems", "showArticleErrorDialog", "showExternalAppLauncher",
            "showQuantityOnArticleCard", "vatChangeOnInvoiceAllowed"};
        const MemoryPreferences fresh;
        QSet<QString> names;
        for (const pref::Switch &s : pref::switches()) {
            names.insert(s.name());
            // The name is passed as the failure text, since all switches share this one line and
            // the line number alone would not tell which of them failed.
            QVERIFY2(s.isOn(fresh) == absentOn.contains(s.name()), qPrintable(s.name()));
            // A settings row shows even those four off until written.
            QVERIFY2(!s.isEnabled(fresh), qPrintable(s.name()));
        }
        QCOMPARE(names, expected);
        // The set above swallows repeated names, so only the count shows a switch that is listed
        // twice in the table.
        QCOMPARE(pref::switches().size(), expected.size());
    }

    void aSwitchReadsItsStoredText_data()
    {
        // The two readings differ in strictness. isEnabled wants exactly the text "enabled". isOn
        // does the same for a switch that is off when absent, but for one that is on when absent
        // it is false only for the text "disabled".
        QTest::addColumn<bool>("absentOn");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("off when absent: enabled") << false << QVariant("enabled") << true << true;
        QTest::newRow("off when absent: disabled") << false << QVariant("disabled") << false << false;
        // The comparison respects case, so "Enabled" is just some other text and the switch keeps
        // its absent meaning, off.
        QTest::newRow("off when absent: other case") << false << QVariant("Enabled") << false << false;
        QTest::newRow("off when absent: a truth value") << false << QVariant(true) << false << false;
        QTest::newRow("on when absent: disabled") << true << QVariant("disabled") << false << false;
        QTest::newRow("on when absent: enabled") << true << QVariant("enabled") << true << true;
        // Only the exact word "disabled" turns such a switch off. The text "off" leaves it on for
        // its readers, while isEnabled still says false.
        QTest::newRow("on when absent: other text") << true << QVariant("off") << true << false;
        // A stored truth value is another kind than text and reads as absent, so even false leaves
        // this switch on.
        QTest::newRow("on when absent: a truth value") << true << QVariant(false) << true << false;
    }
    void aSwitchReadsItsStoredText()
    {
        QFETCH(bool, absentOn);
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        QFETCH(bool, enabled);
        // One switch stands for each group: kLongPressPrint is on when absent, kPinOnlyLogin is
        // off.
        const pref::Switch &key = absentOn ? pref::kLongPressPrint : pref::kPinOnlyLogin;
        MemoryPreferences prefs;
        // The kind has to survive into the store: written through setString, the truth value rows
        // would test the texts "true" and "false" instead.
        if (stored.typeId() == QMetaType::Bool)
            prefs.setBool(key.name(), stored.toBool());
        else
            prefs.setString(key.name(), stored.toString());
        QCOMPARE(key.isOn(prefs), on);
        QCOMPARE(key.isEnabled(prefs), enabled);
    }

    void aSwitchWritesEnabledOrDisabledOrGoes()
    {
        MemoryPreferences prefs;
        // A switch that is on when absent must write "disabled" to be off; deleting its key would
        // turn it on again.
        QVERIFY(pref::kVatChangeOnInvoiceAllowed.set(prefs, false));
        QCOMPARE(prefs.getString("vatChangeOnInvoiceAllowed"), std::optional<QString>("disabled"));
        QVERIFY(!pref::kVatChangeOnInvoiceAllowed.isOn(prefs));
        QVERIFY(pref::kVatChangeOnInvoiceAllowed.set(prefs, true));
        QCOMPARE(prefs.getString("vatChangeOnInvoiceAllowed"), std::optional<QString>("enabled"));
        // The discount switch is removed when switched off, not written as "disabled".
        QVERIFY(pref::kDiscountOnItemAllowed.set(prefs, true));
        QCOMPARE(prefs.getString("discountOnItemAllowed"), std::optional<QString>("enabled"));
        // Deleting the key is enough here, because this switch reads as off when absent.
        QVERIFY(pref::kDiscountOnItemAllowed.set(prefs, false));
        QVERIFY(!prefs.containsKey("discountOnItemAllowed"));
    }

    void aCodeListAllowsTheTypesOfItsCodes_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<PaymentType>>("allowed");
        QTest::newRow("cash and check") << QStringList{"1", "3"} << QList<PaymentType>{PaymentType::Cash, PaymentType::Check};
        // Fiscal codes, not list positions: 5 is the voucher, 0 the other type.
        QTest::newRow("voucher and other") << QStringList{"5", "0"} << QList<PaymentType>{PaymentType::Voucher, PaymentType::Other};
        // Code 9 has no type and "x" and the empty text are no numbers, so they are skipped
        // without spoiling the rest. Card appears once, whether " 2" is read as a second 2 or
        // skipped.
        QTest::newRow("unknown, unreadable and repeated codes") << QStringList{"9", "x", " 2", "2", ""}
                                                                << QList<PaymentType>{PaymentType::Card};
        // A stored empty list is not the same as an absent key: it allows nothing, whereas an
        // absent key falls back to the middleware's list.
        QTest::newRow("empty list allows nothing") << QStringList{} << QList<PaymentType>{};
    }
    void aCodeListAllowsTheTypesOfItsCodes()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<PaymentType>, allowed);
        MemoryPreferences prefs;
        prefs.setStringList("allowedPaymentTypes", stored);
        QCOMPARE(pref::kAllowedPaymentTypes.members(prefs), std::optional<QList<PaymentType>>(allowed));
        // The middleware allows all seven types here, so a shorter result proves that the stored
        // list wins over the middleware's.
        const Json everything = rec::parse(QByteArray(R"({"allowedPaymentTypes":[1,2,3,4,5,6,0]})"));
        QCOMPARE(pref::allowedPaymentTypes(prefs, everything), allowed);
    }

    void absentPaymentTypesFollowTheMiddleware_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QList<PaymentType>>("allowed");
        QTest::newRow("numbers") << QByteArray(R"({"allowedPaymentTypes":[2,6]})")
                                 << QList<PaymentType>{PaymentType::Card, PaymentType::MobileMoney};
        // The middleware's codes count as numbers or as texts: "4" gives the same type as 4 would.
        QTest::newRow("texts") << QByteArray(R"({"allowedPaymentTypes":["4"]})")
                               << QList<PaymentType>{PaymentType::WireTransfer};
        QTest::newRow("no list: every type") << QByteArray(R"({"pinLength":4})") << allPaymentTypes();
        // The value is a text and not an array, so it is treated like a missing list and not read
        // as the single code 1.
        QTest::newRow("a list that is no list: every type") << QByteArray(R"({"allowedPaymentTypes":"1"})")
                                                            << allPaymentTypes();
    }
    void absentPaymentTypesFollowTheMiddleware()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QList<PaymentType>, allowed);
        const MemoryPreferences fresh;
        QCOMPARE(pref::allowedPaymentTypes(fresh, rec::parse(settings)), allowed);
        // Without any middleware settings there is nothing to narrow the choice, so every type is
        // allowed. This holds for each row, as it does not use the row's data.
        QCOMPARE(pref::allowedPaymentTypes(fresh, std::nullopt), allPaymentTypes());
    }

    void anAbsentKeyGivesItsDocumentedMeaning()
    {
        const MemoryPreferences fresh;
        QCOMPARE(pref::kAllowedInvoiceTypes.membersOrAll(fresh), allInvoiceTypes());
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(pref::kAllowedTransactionTypes.membersOrAll(fresh),
                 (QList<TransactionType>{TransactionType::Sale, TransactionType::Refund}));
        QCOMPARE(pref::kBillInputType.value(fresh), QString("standard"));
        QCOMPARE(pref::kDefaultOrder.value(fresh), QString("kitchen"));
        QCOMPARE(pref::kDefaultPaymentType.value(fresh), qint64(1));
        QCOMPARE(pref::kHomeThemeName.value(fresh), QString("expandableOnLarge"));
        QCOMPARE(pref::kImageFormatPreview.value(fresh), QString("Png"));
        QCOMPARE(pref::kInvoiceLayoutPreview.value(fresh), qint64(1));
        QCOMPARE(pref::kMaxInvoiceAmount.value(fresh), 1000000.0);
        QCOMPARE(pref::kOrderPrintMode.value(fresh), QString("all"));
        QCOMPARE(pref::kReceiptLayoutEmail.value(fresh), QString("Slip"));
        QCOMPARE(pref::kReceiptLayoutPreview.value(fresh), QString("Slip"));
        QCOMPARE(pref::kEInvoiceNrPrefix.value(fresh), QString());
        QCOMPARE(pref::kLastSendEmailAdr.value(fresh), QString());
        QVERIFY(!pref::kDenominationsPaymentInput.value(fresh));
        QVERIFY(!pref::kExtendedBarcode27.value(fresh));
        QVERIFY(!pref::kTermsOfUseAccepted.value(fresh));
        QCOMPARE(pref::kIpsQrSettings.objectOrEmpty(fresh), Json::object());
        // This key has no default to fall back on, so get() must come back empty.
        QVERIFY(!pref::kOrientationPreview.get(fresh));
        // The same absent setting means 0 days to one reader and 1 day to the other, so the two
        // functions cannot be merged without changing one of them.
        QCOMPARE(pref::eInvoiceValDaysInForm(fresh), qint64(0));
        QCOMPARE(pref::eInvoiceValDaysInDialog(fresh), qint64(1));
        // The default tab depends on the second argument, and these two calls pin the border: 634
        // still gives tab 0, 635 gives tab 1.
        QCOMPARE(pref::homeTabIndex(fresh, 634), qint64(0));
        QCOMPARE(pref::homeTabIndex(fresh, 635), qint64(1));

        // A value of another kind reads as absent.
        MemoryPreferences odd;
        // Nothing is converted between kinds: the text "500" does not become an amount, nor the
        // real 2.0 a whole number, nor the text "2" a tab. Each read below therefore gives the
        // default.
        odd.setString("maxInvoiceAmount", "500");
        odd.setDouble("defaultPaymentType", 2.0);
        odd.setString("homeTabIndex", "2");
        QCOMPARE(pref::kMaxInvoiceAmount.value(odd), 1000000.0);
        QCOMPARE(pref::kDefaultPaymentType.value(odd), qint64(1));
        QCOMPARE(pref::homeTabIndex(odd, 1000), qint64(1));
        // A stored whole number wins over the width rule: 1000 alone would give tab 1, but the
        // stored 0 is returned. Zero is thus a real value and not a sign for absent.
        odd.setInt("homeTabIndex", 0);
        QCOMPARE(pref::homeTabIndex(odd, 1000), qint64(0));
    }

    void everyFormSurvivesReopeningTheFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("preferences.json");
        Json ips = Json::object();
        ips["accountNumber"] = "160-0000000000000-00";
        // Quotes and Cyrillic letters test the escaping, which matters because the object is kept
        // as JSON text inside a file that is JSON itself.
        ips["businessName"] = "Продавница \"Код Мике\"";
        {
            // The inner block ends the first store's life before the file is opened again, so the
            // values below come from the disk and not from memory.
            std::unique_ptr<FilePreferences> prefs = FilePreferences::open(path);
            QVERIFY(pref::kOpenDrawer.set(*prefs, true));
            QVERIFY(pref::kBillInputType.set(*prefs, "legacy"));
            QVERIFY(pref::kDefaultHorecaPosition.set(*prefs, -1));
            QVERIFY(pref::kMaxInvoiceAmount.set(*prefs, 0.1));
            // If 3 came back from the file as a whole number, it could be taken for another kind
            // and read as absent, so the stored form has to keep it apart from an integer.
            QVERIFY(pref::kHorecaSliderValue.set(*prefs, 3)); // a whole real stays a real
            QVERIFY(pref::kCardPinIsVisible.set(*prefs, true));
            QVERIFY(pref::kAllowedTransactionTypes.setMembers(*prefs, {TransactionType::Refund}));
            QVERIFY(pref::kAllowedPaymentTypes.setMembers(*prefs, {PaymentType::Voucher, PaymentType::Cash}));
            QVERIFY(pref::kIpsQrSettings.setObject(*prefs, ips));
        }
        std::unique_ptr<FilePreferences> prefs = FilePreferences::open(path);
        QVERIFY(pref::kOpenDrawer.isOn(*prefs));
        QCOMPARE(pref::kBillInputType.value(*prefs), QString("legacy"));
        QCOMPARE(pref::kDefaultHorecaPosition.get(*prefs), std::optional<qint64>(-1));
        QCOMPARE(pref::kMaxInvoiceAmount.value(*prefs), 0.1);
        QCOMPARE(pref::kHorecaSliderValue.get(*prefs), std::optional<double>(3.0));
        QVERIFY(pref::kCardPinIsVisible.value(*prefs));
        QCOMPARE(pref::kAllowedTransactionTypes.membersOrAll(*prefs), QList<TransactionType>{TransactionType::Refund});
        // Reads the raw list to pin the stored form: fiscal codes as texts, in the order given to
        // setMembers, so Voucher and Cash become "5" and "1".
        QCOMPARE(prefs->getStringList("allowedPaymentTypes"), std::optional<QStringList>({"5", "1"}));
        QCOMPARE(pref::kIpsQrSettings.object(*prefs), std::optional<Json>(ips));
    }

    void unreadableJsonTextReadsAsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{\"accountNumber\":";
        // This is valid JSON, but an array cannot serve as the settings object, so it counts as
        // absent too.
        QTest::newRow("no object") << "[1,2]";
        QTest::newRow("too deep") << QString(100, u'[') + QString(100, u']');
        // 2 << 20 is 2097152 letters inside an otherwise well-formed object, so only its size can
        // make it unreadable.
        QTest::newRow("too large") << "{\"a\":\"" + QString(2 << 20, u'x') + "\"}";
    }
    void unreadableJsonTextReadsAsAbsent()
    {
        QFETCH(QString, stored);
        MemoryPreferences prefs;
        prefs.setString("ipsQrSettings", stored);
        // object() tells the caller that nothing usable is there, while objectOrEmpty() hides that
        // behind an empty object. Bad text must take the absent path in both and must not throw.
        QVERIFY(!pref::kIpsQrSettings.object(prefs));
        QCOMPARE(pref::kIpsQrSettings.objectOrEmpty(prefs), Json::object());
    }

    void aWriteTheStoreRefusesIsReported()
    {
        RefusingPreferences prefs;
        // Each kind of key has its own writing path, so each is tried once: a caller can only tell
        // the user that a setting was not kept if the refusal reaches it as false.
        QVERIFY(!pref::kPinOnlyLogin.set(prefs, true));
        QVERIFY(!pref::kPinOnlyLogin.set(prefs, false));
        QVERIFY(!pref::kDiscountOnItemAllowed.set(prefs, false)); // the removal fails too
        QVERIFY(!pref::kLastLoggedIn.set(prefs, "Ана"));
        QVERIFY(!pref::kDefaultPaymentType.set(prefs, 2));
        QVERIFY(!pref::kTermsOfUseAccepted.set(prefs, true));
        QVERIFY(!pref::kAllowedInvoiceTypes.setMembers(prefs, {InvoiceType::Normal}));
        QVERIFY(!pref::kCurrentIpsQrData.setObject(prefs, Json::object()));
    }

    void middlewareSettingsReadOnlyTheirOwnForm()
    {
        // Several values are near misses on purpose: the text "true", the number 1, an empty text
        // and a null. Each shows where a reader stops accepting.
        const Json settings = rec::parse(QByteArray(
            R"({"vpfrEnabled":true,"displayEnabled":"true","syncReceipts":1,"pinLength":6,
                "eftPosDeviceName":"","posName":"Каса 1","eFakturaApiKey":null,"zelpUrl":""})"));
        QVERIFY(mw_settings::kVpfrEnabled.isOn(settings));
        // Only a JSON true switches a setting on; neither the text "true" nor the number 1 does.
        QVERIFY(!mw_settings::kDisplayEnabled.isOn(settings));
        QVERIFY(!mw_settings::kSyncReceipts.isOn(settings));
        QCOMPARE(mw_settings::kPinLength.get(settings), std::optional<qint64>(6));
        QVERIFY(!mw_settings::kEftPosDeviceName.isNonEmpty(settings));
        QCOMPARE(mw_settings::kPosName.get(settings), std::optional<QString>("Каса 1"));
        QVERIFY(!mw_settings::kEFakturaApiKey.isPresent(settings)); // null counts as absent
        // An empty text counts as present, unlike null. Code that needs a usable value has to ask
        // isNonEmpty, which is false for the empty device name above.
        QVERIFY(mw_settings::kZelpUrl.isPresent(settings));
        QVERIFY(!mw_settings::kVpfrEnabled.isOn(std::nullopt));
        // Settings that are not an object must read as off without an error, even though this
        // array holds a true.
        QVERIFY(!mw_settings::kVpfrEnabled.isOn(Json::array({true})));
        // partial() builds an object with just this key, which is the shape that patched() takes
        // as its second argument.
        QCOMPARE(rec::dump(mw_settings::kSyncReceipts.partial(true)), std::string(R"({"syncReceipts":true})"));
        QCOMPARE(mw_settings::kLpfrSmartCardReaderName.text(rec::parse(QByteArray(R"({"lpfr":{"smartCardReaderName":"ACS"}})"))),
                 std::optional<QString>("ACS"));
        // The key lies inside the lpfr object. When lpfr is itself a text there is nothing to look
        // into, so the search finds nothing and does not fail.
        QVERIFY(!mw_settings::kLpfrSmartCardReaderName.find(rec::parse(QByteArray(R"({"lpfr":"ACS"})"))));
    }

    void settingsPatchChangesOnlyTheKeysNamed_data()
    {
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<QByteArray>("partial");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("top-level key") << QByteArray(R"({"posName":"A","pinLength":4})")
                                       << QByteArray(R"({"pinLength":6})")
                                       << QByteArray(R"({"posName":"A","pinLength":6})");
        // printerSettings is merged by slot, so sending slot 2 leaves slot 1 alone. Both versions
        // of slot 2 have the single key w, so this row does not tell whether a slot's own keys are
        // merged or replaced.
        QTest::newRow("one printer slot") << QByteArray(R"({"printerSettings":{"1":{"w":58},"2":{"w":80}}})")
                                          << QByteArray(R"({"printerSettings":{"2":{"w":58}}})")
                                          << QByteArray(R"({"printerSettings":{"1":{"w":58},"2":{"w":58}}})");
        // lpfr is merged key by key: x survives although the partial does not name it.
        QTest::newRow("one lpfr key") << QByteArray(R"({"lpfr":{"applicationLanguage":"sr-Cyrl-RS","x":1}})")
                                      << QByteArray(R"({"lpfr":{"applicationLanguage":"en-US"}})")
                                      << QByteArray(R"({"lpfr":{"applicationLanguage":"en-US","x":1}})");
        // Outside printerSettings and lpfr a sent object replaces the old one whole, so b is gone
        // and not kept beside the new a.
        QTest::newRow("other objects are replaced") << QByteArray(R"({"eftPosCredentials":{"a":1,"b":2}})")
                                                    << QByteArray(R"({"eftPosCredentials":{"a":3}})")
                                                    << QByteArray(R"({"eftPosCredentials":{"a":3}})");
        QTest::newRow("no copy yet") << QByteArray("null") << QByteArray(R"({"syncReceipts":true})")
                                     << QByteArray(R"({"syncReceipts":true})");
        // A partial that is no object names no keys, so the copy must come back unchanged.
        QTest::newRow("no object sent") << QByteArray(R"({"posName":"A"})") << QByteArray("[1]")
                                        << QByteArray(R"({"posName":"A"})");
    }
    void settingsPatchChangesOnlyTheKeysNamed()
    {
        QFETCH(QByteArray, copy);
        QFETCH(QByteArray, partial);
        QFETCH(QByteArray, expected);
        const Json base = rec::parse(copy);
        // The column can only hold bytes, so the text "null" stands for having no copy at all and
        // is turned into an empty optional here.
        const std::optional<Json> settings = base.is_null() ? std::nullopt : std::optional<Json>(base);
        QCOMPARE(mw_settings::patched(settings, rec::parse(partial)), rec::parse(expected));
    }
};

QTEST_GUILESS_MAIN(TstPreferenceKeys)
#include "tst_preference_keys.moc"
